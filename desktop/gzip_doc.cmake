# Writes a compressed document of the package, as Debian wants it (gzip -9n: best compression,
# no name or time inside, so that two builds give the same bytes):
#   cmake -DIN=FILE -DOUT=FILE.gz [-DSCDOC=PROGRAM -DROFF=FILE -DEPOCH=SECONDS] -P gzip_doc.cmake
# With SCDOC, IN is a manual page's source, turned into ROFF first (dated EPOCH) and ROFF is
# compressed. OUT is written beside itself and renamed into place once whole.
if(SCDOC)
  set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
  execute_process(COMMAND ${SCDOC} INPUT_FILE ${IN} OUTPUT_FILE ${ROFF}.part
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scdoc failed on ${IN}: ${error}")
  endif()
  file(RENAME ${ROFF}.part ${ROFF})
  set(IN ${ROFF})
endif()
execute_process(COMMAND gzip -9nc INPUT_FILE ${IN} OUTPUT_FILE ${OUT}.part RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
file(RENAME ${OUT}.part ${OUT})
