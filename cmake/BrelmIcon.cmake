# The Windows executables' icon, drawn from the same picture as the Linux menu entry's
# (packaging/brelm-unlock.svg): one .ico with the sizes Explorer, the taskbar and the title bar
# ask for. brelm_use_icon(target) lets target's resource script include "brelm-unlock.ico".

find_program(BRELM_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(BRELM_ICOTOOL icotool REQUIRED)

set(BRELM_ICON_DIR "${CMAKE_BINARY_DIR}/generated/icon")
set(_brelm_icon "${BRELM_ICON_DIR}/brelm-unlock.ico")
set(_brelm_icon_source "${PROJECT_SOURCE_DIR}/packaging/brelm-unlock.svg")

set(_brelm_icon_commands)
set(_brelm_icon_pictures)
foreach(size 16 24 32 48 256)
  set(picture "${BRELM_ICON_DIR}/brelm-unlock-${size}.png")
  list(APPEND _brelm_icon_commands
       COMMAND "${BRELM_RSVG_CONVERT}" -w ${size} -h ${size} -o "${picture}" "${_brelm_icon_source}")
  if(size EQUAL 256)
    # Stored as PNG, as Windows expects of the largest size; the others as bitmaps.
    list(APPEND _brelm_icon_pictures --raw "${picture}")
  else()
    list(APPEND _brelm_icon_pictures "${picture}")
  endif()
endforeach()

add_custom_command(
  OUTPUT "${_brelm_icon}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${BRELM_ICON_DIR}"
  ${_brelm_icon_commands}
  COMMAND "${BRELM_ICOTOOL}" --create --output "${_brelm_icon}" ${_brelm_icon_pictures}
  DEPENDS "${_brelm_icon_source}"
  COMMENT "Drawing the Windows icon"
  VERBATIM)
add_custom_target(brelm_icon DEPENDS "${_brelm_icon}")

function(brelm_use_icon target rc)
  target_include_directories(${target} PRIVATE "${BRELM_ICON_DIR}")
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${_brelm_icon}")
  add_dependencies(${target} brelm_icon)
endfunction()
