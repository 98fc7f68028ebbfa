#include "platform/protecao.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/arquivos.h"

namespace kova::platform {

namespace {

// "nobody (uid 65534)", or the number alone when the system has no name for it.
std::string Conta(uid_t uid) {
  passwd pw{};
  passwd* achado = nullptr;
  std::vector<char> buf(16384);
  const std::string numero = "uid " + std::to_string(uid);
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &achado) != 0 || !achado) return numero;
  return std::string(achado->pw_name) + " (" + numero + ")";
}

std::string Modo(mode_t modo) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "%04o", static_cast<unsigned>(modo & 07777));
  return texto;
}

}  // namespace

bool ComDireitosDeAdministrador() { return ::geteuid() == 0; }

// As the strict modes of an SSH server: owned by root, and written by nobody else.
std::optional<std::string> AlteravelPorOutraConta(const std::filesystem::path& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) {
    const int erro = errno;
    if (erro == ENOENT && ::lstat(caminho.c_str(), &st) != 0) return std::nullopt;
    // Whoever may create what a dangling link leads to would write it.
    if (erro == ENOENT)
      return "O arquivo " + caminho.string() + " é um link para um caminho que não existe. Corrija com: rm " +
             AspasShell(caminho.string());
    return "O caminho " + caminho.string() + " não pode ser verificado: " + std::strerror(erro) + ".";
  }
  const bool pasta = S_ISDIR(st.st_mode);
  const std::string nome = (pasta ? "A pasta " : "O arquivo ") + caminho.string();
  const bool dono = st.st_uid != 0;
  const bool gravavel = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (!dono && !gravavel) return std::nullopt;
  const std::string palavra = AspasShell(caminho.string());
  std::string correcao = dono ? "chown root " + palavra : "";
  if (gravavel) correcao += (correcao.empty() ? "" : " ; ") + std::string("chmod go-w ") + palavra;
  return nome + " (dono " + Conta(st.st_uid) + ", modo " + Modo(st.st_mode) + ") pode ser " +
         (pasta ? "alterada" : "alterado") + " por outras contas. Corrija com: " + correcao;
}

}  // namespace kova::platform
