# Precompiled headers shared by the project's targets: the Qt and standard
# headers that nearly every translation unit pulls in.
set(ZELTO_CORE_PCH
  <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QVariant>
  <QObject> <QDateTime> <QDebug> <QPointer>
  <nlohmann/json.hpp>
  <memory> <optional> <vector> <string> <functional> <algorithm>)
set(ZELTO_UI_PCH ${ZELTO_CORE_PCH} <QWidget> <QLabel> <QLayout> <QPainter>)
# The test programs add the test frameworks, which nearly every test file
# includes and each batch would otherwise parse anew.
set(ZELTO_TEST_PCH <gtest/gtest.h> <QTest>)

function(zelto_core_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELTO_CORE_PCH})
endfunction()
function(zelto_ui_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELTO_UI_PCH})
endfunction()
function(zelto_core_test_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELTO_CORE_PCH} ${ZELTO_TEST_PCH})
endfunction()
function(zelto_ui_test_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELTO_UI_PCH} ${ZELTO_TEST_PCH})
endfunction()
