# The message catalog: the generator turns i18n/*.json into the S class and
# the compiled catalogs, in the build tree.
set(ZELTO_CATALOG_LOCALES en zh_CN zh_HK zh_TW)
set(ZELTO_CATALOG_FILES)
foreach(loc IN LISTS ZELTO_CATALOG_LOCALES)
  if(EXISTS "${CMAKE_SOURCE_DIR}/i18n/${loc}.json")
    list(APPEND ZELTO_CATALOG_FILES "${CMAKE_SOURCE_DIR}/i18n/${loc}.json")
  endif()
endforeach()
set(ZELTO_GENERATED_ROOT "${CMAKE_BINARY_DIR}/gen")
set(ZELTO_GENERATED_DIR "${ZELTO_GENERATED_ROOT}/generated")
set(ZELTO_CATALOG_OUTPUTS
  "${ZELTO_GENERATED_DIR}/l10n/s.h"
  "${ZELTO_GENERATED_DIR}/l10n/s.cpp"
  "${ZELTO_GENERATED_DIR}/intl/catalog_data.cpp")
