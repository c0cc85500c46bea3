# Runs first at install time (cmake --install): writes BRINDLOW_RECORD, the prefix on its first line,
# then the folders under it that this install creates: those of BRINDLOW_DESTINATIONS and their parents
# that do not exist yet, and BRINDLOW_OWN, the program's own. A record of an earlier install into the
# same prefix is kept in it, so that installing twice still lists what the first one created. Deepest
# first, so that `make uninstall` can remove each once it is empty.
cmake_path(SET prefix NORMALIZE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH prefix NORMALIZE)
string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")  # a trailing slash
set(created)
if(EXISTS "${BRINDLOW_RECORD}")
  file(STRINGS "${BRINDLOW_RECORD}" previous)
  list(POP_FRONT previous previousPrefix)
  if(previousPrefix STREQUAL prefix)
    set(created ${previous})
  endif()
endif()
foreach(destination IN LISTS BRINDLOW_DESTINATIONS)
  set(dir "${prefix}/${destination}")
  while(NOT EXISTS "${dir}")
    list(APPEND created "${dir}")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
endforeach()
foreach(own IN LISTS BRINDLOW_OWN)
  list(APPEND created "${prefix}/${own}")
endforeach()
list(REMOVE_DUPLICATES created)
list(SORT created ORDER DESCENDING)
list(JOIN created "\n" lines)
file(WRITE "${BRINDLOW_RECORD}" "${prefix}\n${lines}\n")
