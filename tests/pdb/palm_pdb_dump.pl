#!/usr/bin/perl
# Prints a handheld database as Debian's Palm::PDB reads it, one field per line, so the tests
# can check our files against a reader written by others.
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my $pdb = Palm::PDB->new;
$pdb->Load($ARGV[0]) or die "cannot load $ARGV[0]\n";
print "name=$pdb->{name}\n";
print "backup=", ($pdb->{attributes}{backup} ? 1 : 0), "\n";
print "version=$pdb->{version}\n";
# Palm::PDB gives the dates as Unix times.
print "ctime=$pdb->{ctime}\n";
print "mtime=$pdb->{mtime}\n";
print "modnum=$pdb->{modnum}\n";
print "type=$pdb->{type}\n";
print "creator=$pdb->{creator}\n";
print "records=", scalar @{$pdb->{records}}, "\n";
my $i = 0;
for my $r (@{$pdb->{records}}) {
    my ($sig, $offset, $reserved, $name) = unpack "a4 C C Z*", $r->{data};
    my $midi = substr($r->{data}, $offset);
    printf "record %d offset=%d id=%d dirty=%d category=%d sig=%s dataoffset=%d name=%s midi=%s\n",
        $i++, $r->{offset}, $r->{id}, ($r->{attributes}{dirty} ? 1 : 0), $r->{category},
        $sig, $offset, unpack("H*", $name), unpack("H*", $midi);
}
