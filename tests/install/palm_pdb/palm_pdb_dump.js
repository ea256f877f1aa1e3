// Reads each database named on the command line with palm-pdb, palm-sync's database reader, and
// prints what it read, for the test to hold against our own reading of the same bytes:
//
//   DB <file> <name hex> <attributes> <version> <creation> <modification> <backup>
//      <modification number> <app info> <sort info> <type> <creator> <unique id seed> <records>
//   RECORD <offset> <attributes> <unique id> <data hex>
//   ERROR <file> <what palm-pdb threw>
//
// one field after another, separated by tabs; dates in seconds since 1904, as stored.
'use strict';
const fs = require('fs');
const iconv = require('iconv-lite');
const {DEFAULT_ENCODING, RawPdbDatabase} = require('palm-pdb');

const kEpochOffset = 2082844800;  // seconds from 1904-01-01 to 1970-01-01
const seconds = (timestamp) =>
  Math.round((timestamp.value ?? timestamp).getTime() / 1000) + kEpochOffset;

for (const file of process.argv.slice(2)) {
  let db;
  try {
    db = RawPdbDatabase.from(fs.readFileSync(file));
  } catch (e) {
    console.log(['ERROR', file, `${e.code || ''} ${e.message}`].join('\t'));
    continue;
  }
  const h = db.header;
  console.log(['DB', file, iconv.encode(h.name, DEFAULT_ENCODING).toString('hex'),
    h.attributes.serialize().readUInt16BE(0), h.version, seconds(h.creationDate),
    seconds(h.modificationDate), seconds(h.lastBackupDate), h.modificationNumber, h.appInfoId,
    h.sortInfoId, h.type, h.creator, h.uniqueIdSeed, db.records.length].join('\t'));
  for (const r of db.records) {
    console.log(['RECORD', r.entry.localChunkId, r.entry.attributes.serialize().readUInt8(0),
      r.entry.uniqueId, Buffer.from(r.data).toString('hex')].join('\t'));
  }
}
