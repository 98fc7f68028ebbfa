#include "app/traducao.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kova::app {

namespace {

// Qt 6 moved the file type names of the file dialogs ("Folder", "%1 File",
// "Drive" ...) to a context that this Qt's Portuguese file does not have yet;
// it still holds them under the file dialog's own context.
class ContextosMovidos : public QTranslator {
 public:
  ContextosMovidos(const QTranslator& base, QObject* pai) : QTranslator(pai), base_(base) {}
  bool isEmpty() const override { return false; }
  QString translate(const char* contexto, const char* texto, const char* desambiguacao, int n) const override {
    if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0) return {};
    return base_.translate("QFileDialog", texto, desambiguacao, n);
  }

 private:
  const QTranslator& base_;
};

}  // namespace

bool CarregaTraducao(QCoreApplication& app) {
  const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
  QLocale::setDefault(ptBR);
  auto* t = new QTranslator(&app);
  if (!t->load(ptBR, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  return QCoreApplication::installTranslator(t) && QCoreApplication::installTranslator(new ContextosMovidos(*t, &app));
}

}  // namespace kova::app
