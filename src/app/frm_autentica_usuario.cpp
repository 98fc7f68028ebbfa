#include "app/frm_autentica_usuario.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "schedule/credenciais.h"

namespace kova::app {

TfrmAutenticaUsuarioWindows::TfrmAutenticaUsuarioWindows(std::filesystem::path kovaIni, schedule::TEvCriptografa& crip,
                                                         QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      kovaIni_(std::move(kovaIni)),
      crip_(crip) {
  setObjectName("frmAutenticaUsuarioWindows");
  setWindowTitle("Configuração do usuário de autenticação na rede");
  setModal(true);
  auto* Label1 = new QLabel(
      "Nome de Usuário na Rede [Se existir Domínio na \nrede, informar antes o Domínio e separar com barra \"\\\"]:",
      this);
  auto* exemplos = new QLabel(" Exemplos:\n     NOME_DO_DOMINIO\\NOME_DO_USUARIO\n   ou\n     NOME_DO_USUARIO", this);
  exemplos->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  edUsrRede = new QLineEdit(this);
  edUsrRede->setObjectName("edUsrRede");
  auto* Label4 = new QLabel("Senha do Usuário na Rede:", this);
  mkUsrSenhaRede = new QLineEdit(this);
  mkUsrSenhaRede->setObjectName("mkUsrSenhaRede");
  mkUsrSenhaRede->setEchoMode(QLineEdit::Password);
  btnSalva = new QPushButton("&Salvar", this);
  btnSalva->setObjectName("btnSalva");
  btnSair = new QPushButton("Sai&r", this);
  btnSair->setObjectName("btnSair");
  connect(btnSalva, &QPushButton::clicked, this, [this] { btnSalvaClick(); });
  connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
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

  const auto campos = schedule::LeCredenciais(kovaIni_, crip_);
  edUsrRede->setText(QString::fromStdString(campos.usuario));
  mkUsrSenhaRede->setText(QString::fromStdString(campos.senha));
}

void TfrmAutenticaUsuarioWindows::btnSalvaClick() {
  schedule::GravaCredenciais(kovaIni_, crip_, {edUsrRede->text().toStdString(), mkUsrSenhaRede->text().toStdString()});
  accept();
}

// Enter and Down move to the next control, Up to the previous one.
bool TfrmAutenticaUsuarioWindows::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
      focusNextChild();
      return true;
    }
    if (tecla == Qt::Key_Up) {
      focusPreviousChild();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, e);
}

}  // namespace kova::app
