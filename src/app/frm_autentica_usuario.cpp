/*
 * A modal dialog for the network user and password. The constructor builds the fields and fills
 * them from KOVA.INI through LeCredenciais with the given TEvCriptografa; Salvar writes both
 * fields back through GravaCredenciais and accepts, while Sair rejects without writing. An event
 * filter on both fields turns Enter and the arrow keys into focus moves.
 */
#include "app/frm_autentica_usuario.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/visao/janela.h"
#include "app/visao/textos.h"
#include "schedule/credenciais.h"

namespace kova::app {

TfrmAutenticaUsuarioWindows::TfrmAutenticaUsuarioWindows(std::filesystem::path kovaIni, schedule::TEvCriptografa& crip,
                                                         QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      kovaIni_(std::move(kovaIni)),
      crip_(crip) {
  setObjectName("frmAutenticaUsuarioWindows");
  const auto texto = [](const char* t) { return QString::fromStdString(visao::TextoDeCaixa(t, "\n")); };
  setWindowTitle(visao::kTituloCredenciais);
  setModal(true);
  auto* Label1 = new QLabel(texto(visao::kRotuloUsuarioRede), this);
  auto* exemplos = new QLabel(texto(visao::kExemplosUsuarioRede), this);
  exemplos->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  edUsrRede = new QLineEdit(this);
  edUsrRede->setObjectName("edUsrRede");
  auto* Label4 = new QLabel(visao::kRotuloSenhaRede, this);
  mkUsrSenhaRede = new QLineEdit(this);
  mkUsrSenhaRede->setObjectName("mkUsrSenhaRede");
  // The password is masked on screen but read and written as plain text through the same crip_.
  mkUsrSenhaRede->setEchoMode(QLineEdit::Password);
  btnSalva = new QPushButton(visao::kBotaoSalvar, this);
  btnSalva->setObjectName("btnSalva");
  btnSair = new QPushButton(visao::kBotaoSair, this);
  btnSair->setObjectName("btnSair");
  connect(btnSalva, &QPushButton::clicked, this, [this] { btnSalvaClick(); });
  connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
  // Without the filter on both fields, eventFilter would never see their keys.
  for (QLineEdit* e : {edUsrRede, mkUsrSenhaRede}) e->installEventFilter(this);

  auto* v = new QVBoxLayout(this);
  v->addWidget(Label1);
  v->addWidget(exemplos);
  v->addWidget(edUsrRede);
  v->addWidget(Label4);
  v->addWidget(mkUsrSenhaRede);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  h->addWidget(btnSalva);
  h->addWidget(btnSair);
  v->addLayout(h);

  // Wide enough for its caption, besides the title bar's icon and close button.
  setMinimumWidth(std::max(sizeHint().width(), fontMetrics().horizontalAdvance(windowTitle()) + 120));

  // The fields are filled after the layout and minimum width are set, so the stored texts do not
  // change the dialog's size.
  const auto campos = schedule::LeCredenciais(kovaIni_, crip_);
  edUsrRede->setText(QString::fromStdString(campos.usuario));
  mkUsrSenhaRede->setText(QString::fromStdString(campos.senha));
}

void TfrmAutenticaUsuarioWindows::btnSalvaClick() {
  // Both texts are written as typed, empty ones included, before the dialog closes as accepted.
  schedule::GravaCredenciais(kovaIni_, crip_, {edUsrRede->text().toStdString(), mkUsrSenhaRede->text().toStdString()});
  accept();
}

// Enter and Down move to the next control, Up to the previous one.
bool TfrmAutenticaUsuarioWindows::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
      focusNextChild();
      // Consuming the key keeps Enter from reaching the line edit and the dialog's default button.
      return true;
    }
    if (tecla == Qt::Key_Up) {
      focusPreviousChild();
      return true;
    }
  }
  // Every other event and key goes on as usual.
  return QDialog::eventFilter(alvo, e);
}

}  // namespace kova::app
