#include "install/estado_instalacao.h"

#include <algorithm>
#include <cstdlib>

#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"

namespace kova::install {

namespace {

const char* const kSecao = "ARMAZENAMENTO";
const char* const kChave = "Pendente";
const char* const kSecaoSeparados = "SEPARADOS";

platform::IniFile Leitura(const std::string& pastaPrograma) {
  return platform::IniFile(pastaPrograma + kArquivoEstado, platform::kModoPrivado, true);
}

platform::IniFile Estado(const std::string& pastaPrograma) {
  // Created private; later writes keep the file's mode.
  if (!platform::ArquivoExiste(pastaPrograma + kArquivoEstado))
    platform::GravaArquivo(pastaPrograma, kArquivoEstado, "", platform::kModoPrivado);
  return Leitura(pastaPrograma);
}

}  // namespace

void ExigeEstadoLegivel(const std::string& pastaPrograma) { Leitura(pastaPrograma).SectionExists(kSecao); }

bool ArmazenamentoPendente(const std::string& pastaPrograma) {
  return Leitura(pastaPrograma).ReadString(kSecao, kChave, "") == "1";
}

void MarcaArmazenamento(const std::string& pastaPrograma, bool pendente) {
  if (pendente == ArmazenamentoPendente(pastaPrograma)) return;
  platform::IniFile ini = Estado(pastaPrograma);
  if (pendente)
    ini.WriteString(kSecao, kChave, "1");
  else
    ini.DeleteKey(kSecao, kChave);
}

std::vector<std::string> Separados(const std::string& pastaPrograma) {
  const platform::IniFile ini = Leitura(pastaPrograma);
  std::vector<std::string> r;
  for (const auto& chave : ini.ReadSection(kSecaoSeparados))
    if (auto v = ini.ReadString(kSecaoSeparados, chave); !v.empty()) r.push_back(v);
  return r;
}

void AnotaSeparado(const std::string& pastaPrograma, const std::string& arquivo) {
  platform::IniFile ini = Estado(pastaPrograma);
  int proxima = 1;
  for (const auto& chave : ini.ReadSection(kSecaoSeparados)) {
    if (platform::IguaisSemCaixa(ini.ReadString(kSecaoSeparados, chave), arquivo)) return;
    proxima = std::max(proxima, std::atoi(chave.c_str()) + 1);
  }
  ini.WriteString(kSecaoSeparados, std::to_string(proxima), arquivo);
}

void LiberaSeparado(const std::string& pastaPrograma, const std::string& arquivo) {
  platform::IniFile ini = Leitura(pastaPrograma);
  for (const auto& chave : ini.ReadSection(kSecaoSeparados))
    if (platform::IguaisSemCaixa(ini.ReadString(kSecaoSeparados, chave), arquivo))
      ini.DeleteKey(kSecaoSeparados, chave);
}

}  // namespace kova::install
