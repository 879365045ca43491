# The built-in root certificates are the public roots of the system's
# certificate store, embedded at configure time in a fixed order. A missing
# root stops the configure: a build with fewer roots would fail only in the
# field, against the one service that needs the missing root.
set(CIRROW_CACERTS_DIR "/usr/share/ca-certificates/mozilla" CACHE PATH
  "Folder of the PEM root certificates embedded in libcirrowcore")
set(cirrow_cacerts_files
  Amazon_Root_CA_1.crt
  Amazon_Root_CA_2.crt
  Amazon_Root_CA_3.crt
  Amazon_Root_CA_4.crt
  Starfield_Services_Root_Certificate_Authority_-_G2.crt
  Baltimore_CyberTrust_Root.crt)
set(cirrow_cacerts_text "")
foreach(crt IN LISTS cirrow_cacerts_files)
  set(path "${CIRROW_CACERTS_DIR}/${crt}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "libcirrowcore needs the root certificate ${path} "
      "(Debian package ca-certificates); install it or point CIRROW_CACERTS_DIR at a folder that holds it.")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  file(STRINGS "${path}" lines)
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "-----BEGIN CERTIFICATE-----")
      set(inside TRUE)
    endif()
    if(inside)
      if(NOT line MATCHES "^[-A-Za-z0-9+/= ]*$")
        message(FATAL_ERROR "Unexpected text in root certificate ${path}")
      endif()
      string(APPEND cirrow_cacerts_text "    \"${line}\\n\"\n")
    endif()
    if(line STREQUAL "-----END CERTIFICATE-----")
      set(inside FALSE)
    endif()
  endforeach()
endforeach()
set(cirrow_cacerts_source "${CMAKE_CURRENT_BINARY_DIR}/generated/cacerts.c")
file(CONFIGURE OUTPUT "${cirrow_cacerts_source}" CONTENT
"/* Generated from ${CIRROW_CACERTS_DIR} by cacerts.cmake. */
#include \"core/cacerts.h\"

const char cacerts[] =
${cirrow_cacerts_text};
")
target_sources(cirrowcore_objects PRIVATE "${cirrow_cacerts_source}")
