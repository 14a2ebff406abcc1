# clarvo_png_icons(OUTVAR FOLDER SVG...): where the target platform's Qt has no SVG reader (Qt for
# Windows built by scripts/mingw-qt.sh), the icons go into the resources as PNGs drawn by the build
# machine's Qt (svg_to_png.cpp), under their .svg names. OUTVAR receives the files to add.
function(clarvo_png_icons outvar folder)
  set(tool ${CMAKE_BINARY_DIR}/host-tools/svg_to_png)
  if(NOT EXISTS ${tool})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-tools)
    # The build machine's Qt, not the target's (the toolchain points pkg-config at the latter).
    execute_process(COMMAND ${CMAKE_COMMAND} -E env
                            PKG_CONFIG_LIBDIR=/usr/lib/x86_64-linux-gnu/pkgconfig:/usr/lib/pkgconfig:/usr/share/pkgconfig
                            pkg-config --cflags --libs Qt6Svg Qt6Gui OUTPUT_VARIABLE qt_flags
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(qt_flags UNIX_COMMAND "${qt_flags}")
    execute_process(COMMAND g++ -std=c++17 -O1 -fPIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/svg_to_png.cpp
                            ${qt_flags} -o ${tool} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(outputs)
  foreach(svg ${ARGN})
    get_filename_component(name ${svg} NAME)
    list(APPEND outputs ${folder}/${name})
  endforeach()
  file(MAKE_DIRECTORY ${folder})
  # Four times the icons' 24-pixel size: sharp at 200 % scaling and above.
  add_custom_command(OUTPUT ${outputs} COMMAND ${tool} 96 ${folder} ${ARGN} DEPENDS ${ARGN} ${tool}
                     COMMENT "Drawing the icons as PNG" VERBATIM)
  set(${outvar} ${outputs} PARENT_SCOPE)
endfunction()
