#include "install/terminate_processo.h"

#include <filesystem>
#include <vector>

#include "platform/arquivos.h"
#include "platform/processo.h"

namespace kova::install {

namespace {

// The file name by the system's separators ('\\' and '/' on Windows).
std::string NomeDe(const std::string& caminho) { return std::filesystem::path(caminho).filename().string(); }

// "Z:\\dir\\a.exe" as the Unix path that Wine maps it to.
std::string CaminhoUnix(std::string s) {
  if (s.size() >= 2 && (s[0] == 'Z' || s[0] == 'z') && s[1] == ':') s.erase(0, 2);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The program files a process stands for: its own, and under Wine the Windows
// program that the loader runs (its first arguments).
std::vector<std::string> Programas(const platform::InfoProcesso& p) {
  std::vector<std::string> r{p.programa};
  if (!platform::Minusculas(NomeDe(p.programa)).starts_with("wine")) return r;
  for (std::size_t i = 0; i < p.argumentos.size() && i < 2; ++i) r.push_back(CaminhoUnix(p.argumentos[i]));
  return r;
}

bool Corresponde(const platform::InfoProcesso& p, const std::string& sFile, bool caminhoInteiro) {
  for (const auto& prog : Programas(p))
    if (platform::IguaisSemCaixa(caminhoInteiro ? prog : NomeDe(prog), sFile)) return true;
  return false;
}

// The other processes running `sFile` (a name, or a full path when it has a folder).
std::vector<pid_t> ProcessosDe(const std::string& sFile) {
  const bool caminhoInteiro = NomeDe(sFile) != sFile;
  const auto eu = platform::ProcessoAtual();
  std::vector<pid_t> r;
  for (const auto& p : platform::ListaProcessos())
    if (p.pid != eu && Corresponde(p, sFile, caminhoInteiro)) r.push_back(p.pid);
  return r;
}

}  // namespace

bool TerminateProcesso(const std::string& sFile) {
  bool terminou = false;
  for (const pid_t pid : ProcessosDe(sFile))
    if (platform::MataProcesso(pid)) terminou = true;
  return terminou;
}

bool ProcessoEmExecucao(const std::string& sFile) { return !ProcessosDe(sFile).empty(); }

}  // namespace kova::install
