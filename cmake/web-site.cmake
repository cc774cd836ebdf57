# Stamps the served folder of the browser build (cmake -DSITE=DIR -DWORKER=FILE -P web-site.cmake):
# writes DIR/sw.js, the service worker of FILE with the build's version (a digest of every file
# it serves) and the list of those files, then a gzipped copy beside each file a server may send
# compressed. Run by the build after every change; a test runs it on a copy to make a new build.
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${WORKER}")
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DWORKER=FILE -P web-site.cmake")
endif()

file(GLOB old_compressed "${SITE}/*.gz" "${SITE}/icons/*.gz")
if(old_compressed)
  file(REMOVE ${old_compressed})
endif()
file(GLOB_RECURSE served RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM served sw.js)
list(SORT served)
set(digests "")
set(names "")
foreach(name ${served})
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND names "  '${name}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${WORKER}" worker)
string(REPLACE "'@VERSION@'" "'${version}'" worker "${worker}")
string(REPLACE "  '@FILES@',\n" "${names}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")

# Pictures are compressed already; everything else shrinks (the engine's wasm to about a third).
list(APPEND served sw.js)
foreach(name ${served})
  if(NOT name MATCHES "\\.png$")
    execute_process(COMMAND gzip -9 -n -k -f "${SITE}/${name}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${SITE}/${name}")
    endif()
  endif()
endforeach()
