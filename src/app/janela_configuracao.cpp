// The settings side of the main window: proxi.txt, downloadftp.ini, "Arquivos em:"
// and the system proxy button.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include "app/dialogo_arquivos.h"
#include "app/janela_principal.h"
#include "app/visao/configuracao.h"
#include "config/configuracao_atualizador.h"
#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "schedule/confdb.h"

namespace kova::app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

void TFKOVADownload::leProxi() {
  // visao reads proxi.txt into estado_, then doEstado copies the whole state into the controls.
  visao::LeProxi(estado_, dep_);
  doEstado();
}

void TFKOVADownload::aplicaPastas(const config::Pastas& p) {
  pasta->setText(Q(p.pasta));
  CAMINHO_ESQUEMA->setText(Q(p.CAMINHO_ESQUEMA));
  estado_.pasta = p.pasta;
  estado_.CAMINHO_ESQUEMA = p.CAMINHO_ESQUEMA;
}

void TFKOVADownload::leDownloadFtp() {
  // A bad value stops the reading; what was read before it still reaches the controls.
  config::Pastas pastas;
  try {
    pastas = visao::LeDownloadFtp(estado_, dep_);
  } catch (...) {
    doEstado();
    // The controls are refreshed before the exception propagates, but aplicaPastas is skipped, so
    // the folder labels keep their old text.
    throw;
  }
  doEstado();
  aplicaPastas(pastas);
}

void TFKOVADownload::doEstado() {
  const auto& c = estado_.configuracao;
  // A stored state outside the list is shown and kept, not written back empty.
  int uf = cboUF->findText(Q(c.estado), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (uf < 0 && !c.estado.empty()) {
    cboUF->addItem(Q(c.estado));
    uf = cboUF->count() - 1;
  }
  cboUF->setCurrentIndex(uf);
  chPassivo->setChecked(c.passivo);
  chAcelerador->setChecked(c.acelerador);
  chDescomInstaladores->setChecked(c.descompactaInstaladores);
  cboServer->setCurrentIndex(c.servidor == 0 ? 0 : 1);
  // The stored choice is selected without its click logic.
  RadioGroup1Tag = 9;
  // When c.tipo has no matching button id, button() returns null and the radio group stays as it
  // is.
  if (auto* b = grupoArquivosEm->button(c.tipo)) b->setChecked(true);
  RadioGroup1Tag = 0;
  edProxyServer->setText(Q(estado_.proxy.servidor));
  edProxyPort->setText(Q(estado_.proxy.porta));
  edProxyusername->setText(Q(estado_.proxy.usuario));
  edPassword->setText(Q(estado_.proxy.senha));
  chFTP->setChecked(estado_.proxy.ftp);
}

void TFKOVADownload::paraEstado() {
  auto& c = estado_.configuracao;
  // checkedId() is -1 when no radio button is checked, and that is stored as 0; cboServer's -1
  // below is clamped the same way.
  c.tipo = std::max(0, grupoArquivosEm->checkedId());
  // The folder labels feed both the saved configuration and estado_, so the two stay equal after
  // each save.
  c.caminho = estado_.pasta = S(pasta->text());
  c.definicao = estado_.CAMINHO_ESQUEMA = S(CAMINHO_ESQUEMA->text());
  c.estado = S(cboUF->currentText());
  c.passivo = chPassivo->isChecked();
  c.acelerador = chAcelerador->isChecked();
  c.descompactaInstaladores = chDescomInstaladores->isChecked();
  c.servidor = std::max(0, cboServer->currentIndex());
  estado_.proxy = {S(edProxyServer->text()), S(edProxyPort->text()), S(edProxyusername->text()), S(edPassword->text()),
                   chFTP->isChecked()};
  estado_.beta = chBeta->isChecked();
}

void TFKOVADownload::gravaConfiguracao() {
  // The controls are copied into estado_ first, so what is written is what the window shows, not
  // what was last read.
  paraEstado();
  visao::GravaConfiguracao(estado_, dep_);
}

std::optional<std::string> TFKOVADownload::escolhePasta(const std::string& inicial) {
  QFileDialog d(this, "Selecione a Entidade ...");
  PreparaDialogoArquivos(d);
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly);
  d.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
  d.setDirectory(inicial.empty() ? QDir::homePath() : Q(inicial));
  d.setLabelText(QFileDialog::Accept, "OK");
  d.setLabelText(QFileDialog::Reject, "Cancela");
  // Cancelling, or accepting with nothing selected, returns empty, and the caller keeps the
  // current folder.
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  return config::ComSeparador(S(d.selectedFiles().first()));
}

config::Pastas TFKOVADownload::pastasMostradas() const { return {S(pasta->text()), S(CAMINHO_ESQUEMA->text())}; }

void TFKOVADownload::escolheArquivosEm(int indice) {
  // doEstado sets the tag to a nonzero value while it selects the stored button, so this handler
  // ignores that programmatic selection.
  if (RadioGroup1Tag != 0) return;
  visao::EscolheArquivosEm(indice, dep_, *this, *this);
}

void TFKOVADownload::Button1Click() {
  const auto proxy = visao::ProxyDoSistema(dep_);
  // When visao finds no system proxy, the fields stay as typed. Otherwise only the server and port
  // are replaced, and the user and password are kept.
  if (!proxy) return;
  edProxyServer->setText(Q(proxy->servidor));
  edProxyPort->setText(Q(proxy->porta));
}

}  // namespace kova::app
