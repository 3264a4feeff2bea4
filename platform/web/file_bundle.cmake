# Writes the files of a folder as one package for the page:
#   cmake -DOUT=package -DFROM=folder -P file_bundle.cmake
# Each file, in the order of their names: its name, a line feed, its size in bytes, a line
# feed, its bytes. The page (looptrail.js) writes them back into a folder of its own.
file(GLOB names RELATIVE "${FROM}" "${FROM}/*.json")
list(SORT names)
file(WRITE "${OUT}.part" "")
set(expected 0)
foreach(name ${names})
  file(SIZE "${FROM}/${name}" size)
  file(READ "${FROM}/${name}" text)
  file(APPEND "${OUT}.part" "${name}\n${size}\n${text}")
  string(LENGTH "${name}\n${size}\n" header)
  math(EXPR expected "${expected} + ${header} + ${size}")
endforeach()
# A file that text reading changed (a NUL, a line ending) would shift every file after it.
file(SIZE "${OUT}.part" written)
if(NOT written EQUAL expected)
  message(FATAL_ERROR "${OUT}: ${written} bytes written where ${expected} were meant: a file of ${FROM} is not plain text")
endif()
file(RENAME "${OUT}.part" "${OUT}")
