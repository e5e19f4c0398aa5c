# The Debian package's extended description names every form that
# `commercial --list=FORMAT` writes: the forms are the ones that an unknown
# format's message lists, each known here by the words the description
# uses for it, so that a new form without its words fails.
# cmake -DBUILD_DIR=... -DCOMMERCIAL=... [-DEMULATOR=...] -P package_description_test.cmake
include(${BUILD_DIR}/CPackConfig.cmake)
execute_process(COMMAND ${EMULATOR} ${COMMERCIAL} --list=no-such-form
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE messages)
if(NOT messages MATCHES "Unknown list format no-such-form \\(([a-z, ]+)\\)")
  message(FATAL_ERROR "commercial --list=no-such-form: status ${status}\n${messages}")
endif()
string(REGEX REPLACE "(, | or )" ";" forms "${CMAKE_MATCH_1}")

set(words_edl "Kodi EDL")
set(words_ffmetadata "FFmpeg chapters")
set(words_comskip "Comskip frame list")
set(words_vdr "VDR marks")
set(words_chapters "mkvmerge simple chapters")
# A form's words may be split over two of the description's lines.
string(REPLACE "\n" " " description "${CPACK_PACKAGE_DESCRIPTION}")
foreach(form IN LISTS forms)
  if(NOT DEFINED words_${form})
    message(FATAL_ERROR "no words for the list form ${form}: name it in the package description")
  endif()
  set(words "${words_${form}}")
  string(FIND "${description}" "${words}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package description does not name ${form} (${words}):\n"
      "${CPACK_PACKAGE_DESCRIPTION}")
  endif()
endforeach()
list(LENGTH forms count)
message(STATUS "the package description names all ${count} list forms")
