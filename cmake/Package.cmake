# The Debian package of what `cmake --install` installs:
#   cmake --build build/release && (cd build/release && cpack -G DEB)
# (scripts/package.sh does both). Its dependencies are computed from the
# libraries the programs link (dpkg-shlibdeps); what the programs load at
# run time by name is listed here.
set(CPACK_PACKAGE_NAME "zelto")
set(CPACK_PACKAGE_VERSION "${ZELTO_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Zelto developers")
set(CPACK_PACKAGE_CONTACT "The Zelto developers <zelto@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal bookkeeping for the desktop")
set(CPACK_PACKAGE_DESCRIPTION "Zelto keeps the books of one person: bills of spending and income, transfers,
credit-card repayments, reimbursements, refunds, debts and loans, installments,
recurring bills, saving plans and budgets, with statistics and charts. It works
offline on a local database and starts its own local server to sync with.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name: the window system's plugins, the SVG pictures and
# icons, the encryption library (core/encrypt) and the xlsx reader's
# libzip (zip_library.h); the fonts the pages draw with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, libssl3, libzip4, fonts-noto-cjk, fonts-open-sans")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)
