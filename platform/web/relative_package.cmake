# Names the level package in the page's script by its file alone, not by the folder it was
# built in: cmake -DSCRIPT=looptrail.js -DDIR=<its folder>/ -P relative_package.cmake
file(READ "${SCRIPT}" text)
string(REPLACE "\"${DIR}looptrail.data\"" "\"looptrail.data\"" text "${text}")
string(REPLACE "datafile_${DIR}looptrail.data" "datafile_looptrail.data" text "${text}")
string(FIND "${text}" "${DIR}" left)
if(NOT left EQUAL -1)
  message(FATAL_ERROR "${SCRIPT}: the build's folder is still named in it")
endif()
file(WRITE "${SCRIPT}.part" "${text}")
file(RENAME "${SCRIPT}.part" "${SCRIPT}")
