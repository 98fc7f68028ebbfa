#include "install/estado_instalacao.h"

#include "platform/arquivos.h"
#include "platform/escrita_segura.h"
#include "platform/ini_file.h"

namespace kova::install {

namespace {

const char* const kSecao = "ARMAZENAMENTO";
const char* const kChave = "Pendente";

platform::IniFile Estado(const std::string& pastaPrograma) {
  // Created private; later writes keep the file's mode.
  if (!platform::ArquivoExiste(pastaPrograma + kArquivoEstado))
    platform::GravaArquivo(pastaPrograma, kArquivoEstado, "", platform::kModoPrivado);
  return platform::IniFile(pastaPrograma + kArquivoEstado);
}

}  // namespace

bool ArmazenamentoPendente(const std::string& pastaPrograma) {
  return platform::IniFile(pastaPrograma + kArquivoEstado).ReadString(kSecao, kChave, "") == "1";
}

void MarcaArmazenamento(const std::string& pastaPrograma, bool pendente) {
  if (pendente == ArmazenamentoPendente(pastaPrograma)) return;
  platform::IniFile ini = Estado(pastaPrograma);
  if (pendente)
    ini.WriteString(kSecao, kChave, "1");
  else
    ini.DeleteKey(kSecao, kChave);
}

}  // namespace kova::install
