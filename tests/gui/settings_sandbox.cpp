// Linked into every GUI test: the editor's settings go to a fresh temporary folder, never the
// user's, so that no test sees what another run remembered.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {
void UseTemporarySettings() {
  static QTemporaryDir folder;  // removed at exit
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(UseTemporarySettings)
