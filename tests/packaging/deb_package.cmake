# cpack -G DEB from the build folder: the package holds the program and its desktop files,
# and its dependencies, computed by dpkg-shlibdeps, name Qt 6 and libgsf.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
require_program(DPKG_DEB dpkg-deb)
require_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
# CPACK: the cpack beside the cmake that configured the build
file(REMOVE_RECURSE ${OUT})
run_checked(out ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${OUT})
file(GLOB debs ${OUT}/veltor_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one veltor_*.deb in ${OUT}: ${debs}\n${out}")
endif()

run_checked(files ${DPKG_DEB} --contents ${debs})
foreach(f usr/bin/veltor usr/bin/veltor-cells usr/share/applications/${APP_ID}.desktop
          usr/share/metainfo/${APP_ID}.metainfo.xml usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
          usr/share/icons/hicolor/48x48/apps/${APP_ID}.png usr/share/man/man1/veltor.1)
  expect_contains("${files}" " ./${f}\n")
endforeach()

run_checked(version ${DPKG_DEB} --field ${debs} Version)
string(STRIP "${version}" version)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "package version ${version}, project version ${VERSION}")
endif()
run_checked(depends ${DPKG_DEB} --field ${debs} Depends)
foreach(dep libqt6core6 libqt6widgets6 libgsf-1-114 qt6-translations-l10n)
  if(NOT depends MATCHES "(^|, )${dep}( |,|$)")
    message(FATAL_ERROR "Depends does not name ${dep}: ${depends}")
  endif()
endforeach()

# apt can install it: every dependency names a package of this Debian release at a version it has.
find_program(APT_GET apt-get)
if(APT_GET)
  run_checked(plan ${APT_GET} install --simulate --no-install-recommends ${debs})
  expect_contains("${plan}" "Inst veltor (${VERSION}")
endif()
