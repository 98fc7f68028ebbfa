#pragma once
// renovador.ini beside the program (in /etc for the packaged programs): the
// download servers, the accounts and the keys, with the built-in values as
// defaults. These values are secrets: never print or log them.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/ambiente.h"

namespace kova::config {

struct ServidorDownload {
  std::string Nome;  // shown in the server choice
  std::string HTTP;  // web base address, ending with "/"
  std::string FTP;   // FTP host
  int FTPPorta = 21;
  std::string FTPUsuario, FTPSenha;
};

struct Renovador {
  ServidorDownload SERVIDOR1{"Servidor Principal (Quintara)",
                             "http://www.quintara.com.br/web/",
                             "ftp.quintara.com.br",
                             21,
                             "kova8",
                             "kv8down"};
  ServidorDownload SERVIDOR2{"Servidor Alternativo (Quintara)",
                             "http://download.quintara.com.br/",
                             "ftp2.quintara.com.br",
                             21,
                             "kova8",
                             "kv8down"};
  struct {
    std::string Usuario = "QTSKOVA8";
    std::string Senha = "qtsk";
    std::string UsuarioAdministrador = "SYSDBA";
    std::string SenhaAdministrador = "masterkey";
    // The server of this machine ("host" or "host/port") that opens a plain
    // database path when it answers; empty: always the embedded engine.
    std::string ServidorLocal = "localhost";
  } BANCO;
  struct {
    std::string Crip = "#$%&";
    std::string CripAutentica = "*@!?";
    std::string Handshake = "QTSKOVA8RENOVADOR1";
    // The maker's catalog signing key (base64); empty: catalogs are not checked.
    std::string ChavePublica;
  } CHAVES;
  struct {
    int TempoLimiteLeitura = 300;      // seconds without data before a transfer is abandoned
    std::string ComandoWine = "wine";  // runs the Windows programs (installers, accelerator)
    int TaxaMinima = 1024;             // bytes/s; slower for TempoTaxaMinima seconds is a stall
    int TempoTaxaMinima = 60;
    // HTTPS: a PEM file or folder of certificate authorities trusted besides the system's.
    std::string CertificadosCA;
    // seconds an installer (or any program a run waits for) may take before it is ended and counts as failed
    int TempoLimiteInstalador = 1800;
  } TRANSFERENCIA;
  struct {
    std::string Gerenciador = "systemctl";              // the service manager command
    std::string PastaUnidades = "/etc/systemd/system";  // where the service's unit file goes
    int DiasHistorico = 400;                            // history files older than that go; 0 keeps them all
    // Run after a failed run with a short summary as its one argument (split
    // like a command line, never given to a shell); empty: nothing runs.
    std::string ComandoFalha;
    // A slot that passed while the service was not running is run once at its
    // start. Off: a run in working hours replaces modules the terminals may be using.
    bool RecuperaAtrasada = false;
  } SERVICO;
};

// Every key with its section: f(section, key, member). A new key is a member
// above (its default) and one line here.
template <class R, class F>
void ParaCadaChave(R& r, F&& f) {
  for (auto* s : {&r.SERVIDOR1, &r.SERVIDOR2}) {
    const char* secao = s == &r.SERVIDOR1 ? "SERVIDOR1" : "SERVIDOR2";
    f(secao, "Nome", s->Nome);
    f(secao, "HTTP", s->HTTP);
    f(secao, "FTP", s->FTP);
    f(secao, "FTPPorta", s->FTPPorta);
    f(secao, "FTPUsuario", s->FTPUsuario);
    f(secao, "FTPSenha", s->FTPSenha);
  }
  f("BANCO", "Usuario", r.BANCO.Usuario);
  f("BANCO", "Senha", r.BANCO.Senha);
  f("BANCO", "UsuarioAdministrador", r.BANCO.UsuarioAdministrador);
  f("BANCO", "SenhaAdministrador", r.BANCO.SenhaAdministrador);
  f("BANCO", "ServidorLocal", r.BANCO.ServidorLocal);
  f("CHAVES", "Crip", r.CHAVES.Crip);
  f("CHAVES", "CripAutentica", r.CHAVES.CripAutentica);
  f("CHAVES", "Handshake", r.CHAVES.Handshake);
  f("CHAVES", "ChavePublica", r.CHAVES.ChavePublica);
  f("TRANSFERENCIA", "TempoLimiteLeitura", r.TRANSFERENCIA.TempoLimiteLeitura);
  f("TRANSFERENCIA", "ComandoWine", r.TRANSFERENCIA.ComandoWine);
  f("TRANSFERENCIA", "TaxaMinima", r.TRANSFERENCIA.TaxaMinima);
  f("TRANSFERENCIA", "TempoTaxaMinima", r.TRANSFERENCIA.TempoTaxaMinima);
  f("TRANSFERENCIA", "CertificadosCA", r.TRANSFERENCIA.CertificadosCA);
  f("TRANSFERENCIA", "TempoLimiteInstalador", r.TRANSFERENCIA.TempoLimiteInstalador);
  f("SERVICO", "Gerenciador", r.SERVICO.Gerenciador);
  f("SERVICO", "PastaUnidades", r.SERVICO.PastaUnidades);
  f("SERVICO", "DiasHistorico", r.SERVICO.DiasHistorico);
  f("SERVICO", "ComandoFalha", r.SERVICO.ComandoFalha);
  f("SERVICO", "RecuperaAtrasada", r.SERVICO.RecuperaAtrasada);
}

// Missing file or keys give the defaults; a number key that is not a number
// raises errors::ErroConversao.
Renovador CarregaRenovador(const std::filesystem::path& arquivo);
// KOVA_RENOVADOR_INI when set (tests), otherwise renovador.ini beside the
// program, or the one in /etc for the packaged programs (config/instalacao.h).
std::filesystem::path ArquivoRenovador(const platform::Ambiente& ambiente);
Renovador CarregaRenovador(const platform::Ambiente& ambiente);

// With the system's full rights the program, its renovador.ini (which names
// commands to run) and the folders they are in must be changeable by the
// administrators alone: the refusal's text, naming each one that another
// account could change and how to fix it. Nothing without those rights.
std::optional<std::string> RecusaComoAdministrador(const platform::Ambiente& ambiente);
// Writes every key (tests and set-up tools).
void GravaRenovador(const std::filesystem::path& arquivo, const Renovador& r);

}  // namespace kova::config
