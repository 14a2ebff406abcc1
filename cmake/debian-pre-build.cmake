# Run by CPack on the staged files before it builds the Debian packages (CPACK_PRE_BUILD_SCRIPTS):
# what Debian's dh_strip and dh_compress would do. Programs lose their symbols and the .comment and
# .note sections; manual pages, changelogs and larger documents are compressed without a time stamp.
find_program(strip_tool NAMES strip REQUIRED)
find_program(gzip_tool NAMES gzip REQUIRED)

# Documents below this size stay readable as they are, as dh_compress leaves them.
set(plain_document_limit 4096)

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  if(file MATCHES "/usr/bin/[^/]+$")
    execute_process(COMMAND "${strip_tool}" --remove-section=.comment --remove-section=.note --strip-unneeded
                            "${file}" COMMAND_ERROR_IS_FATAL ANY)
    continue()
  endif()
  if(file MATCHES "\\.gz$")
    continue()
  endif()
  set(compress FALSE)
  if(file MATCHES "/usr/share/man/")
    set(compress TRUE)
  elseif(file MATCHES "/usr/share/doc/[^/]+/([^/]+)$")
    set(name "${CMAKE_MATCH_1}")
    file(SIZE "${file}" size)
    if(name STREQUAL "changelog" OR (NOT name STREQUAL "copyright" AND size GREATER plain_document_limit))
      set(compress TRUE)
    endif()
  endif()
  if(compress)
    execute_process(COMMAND "${gzip_tool}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
