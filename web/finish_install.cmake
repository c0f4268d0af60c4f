# The end of the page's install (web/CMakeLists.txt runs it with VUMO_WEB_WORKER, VUMO_WEB_CACHED,
# VUMO_GZIP and VUMO_BROTLI set):
#   - sw.js, its cache named after the SHA-256 of the files it keeps, so that every build with
#     other files has a cache of its own;
#   - beside each file that compresses (not the PNG icons nor the film, which are compressed
#     already) FILE.gz and, with brotli, FILE.br, which tools/web/serve.py sends to a browser
#     that accepts them.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

set(digests)
foreach(path ${VUMO_WEB_CACHED})
    if(NOT path STREQUAL "./")
        file(SHA256 "${root}/${path}" digest)
        list(APPEND digests "${path}:${digest}")
    endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VUMO_WEB_VERSION)
set(quoted)
foreach(path ${VUMO_WEB_CACHED})
    list(APPEND quoted "'${path}'")
endforeach()
list(JOIN quoted ", " VUMO_WEB_CACHED)
configure_file("${VUMO_WEB_WORKER}" "${root}/sw.js" @ONLY)
message(STATUS "Service worker cache: vumo-${VUMO_WEB_VERSION}")

file(GLOB_RECURSE compressible
     "${root}/*.html" "${root}/*.js" "${root}/*.wasm" "${root}/*.json" "${root}/*.webmanifest"
     "${root}/*.dat" "${root}/*.vum" "${root}/*.ttf")
foreach(file ${compressible})
    execute_process(COMMAND "${VUMO_GZIP}" -9 -n -k -f "${file}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${file} failed")
    endif()
    if(VUMO_BROTLI)
        execute_process(COMMAND "${VUMO_BROTLI}" -q 11 -k -f "${file}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "brotli ${file} failed")
        endif()
    endif()
endforeach()
