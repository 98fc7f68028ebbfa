#pragma once
// Recording fakes for the transfer windows and the application exception handler.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "errors/erro.h"
#include "errors/tratador.h"
#include "transfer/cronometro.h"
#include "transfer/frm_download.h"
#include "transfer/frm_download_ftp.h"

namespace kova::testes {

// Every exception handed to the application handler, by its message.
class TratadorGravador : public errors::TratadorExcecao {
 public:
  std::vector<std::string> erros;
  std::vector<std::string> detalhes;  // errors::Erro::detalhe() of each
  void AppException(const std::exception& e) override {
    erros.push_back(e.what());
    const auto* erro = dynamic_cast<const errors::Erro*>(&e);
    detalhes.push_back(erro ? erro->detalhe() : "");
  }
};

class JanelaHttpGravadora : public transfer::JanelaDownload {
 public:
  std::vector<std::string> aguarde, status;
  std::int64_t posicao = 0, total = 0;
  int repinturas = 0;
  void defineAguarde(const std::string& t) override { aguarde.push_back(t); }
  void defineStatus(const std::string& t) override { status.push_back(t); }
  void defineBarra(std::int64_t p, std::int64_t t) override { posicao = p, total = t; }
  void repinta() override { ++repinturas; }
};

class JanelaFtpGravadora : public transfer::JanelaDownloadFTP {
 public:
  std::vector<std::string> conexao, arquivo, painel;
  std::int64_t posicao = 0, maximo = 0;
  bool cancelarHabilitado = true;
  int fechamentos = 0;
  void defineConexao(const std::string& t) override { conexao.push_back(t); }
  void defineArquivo(const std::string& t) override { arquivo.push_back(t); }
  void definePainel(const std::string& t) override { painel.push_back(t); }
  void defineBarra(std::int64_t p, std::int64_t m) override { posicao = p, maximo = m; }
  void habilitaCancelar(bool h) override { cancelarHabilitado = h; }
  void fecha() override { ++fechamentos; }
};

// Real elapsed time, no real pauses.
class CronometroSemPausa : public transfer::CronometroSistema {
 public:
  void dorme(int) const override {}
};

// A clock that says what it was told.
class CronometroFixo : public transfer::Cronometro {
 public:
  double agora = 0;
  double segundos() const override { return agora; }
  void dorme(int) const override {}
};

// The names in a folder, sorted (a leftover temporary file shows up here).
inline std::vector<std::string> NomesNaPasta(const std::filesystem::path& pasta) {
  std::vector<std::string> r;
  for (auto& e : std::filesystem::directory_iterator(pasta)) r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace kova::testes
