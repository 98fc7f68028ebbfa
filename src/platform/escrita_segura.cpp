/*
 * Holds the parts of the safe writer that need no system call of their own: the name check, random
 * temporary suffixes, the ArquivoNovo members built on other members, and the whole-file helpers.
 * GravaArquivo creates an ArquivoNovo, writes it and concludes it. LeArquivo reads an ArquivoLido
 * in 64 KiB blocks under a size limit. The path overloads split a path into folder and name, using
 * "." when there is no folder, and then delegate.
 */
#include "platform/escrita_segura.h"

#include <random>

#include "errors/erro.h"
#include "platform/escrita_segura_sistema.h"

// What the safe writer does the same way on every system; the system's part is
// in posix/ and windows/.
namespace kova::platform {

namespace fs = std::filesystem;

void ExigeNomeSimples(const std::string& nome) {
  if (!NomeSimples(nome)) throw errors::Erro("Nome de arquivo inválido: \"" + nome + "\"");
}

std::string Sufixo() {
  static const char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, seeded once, so threads naming temporary files at the same time
  // never share its state.
  static thread_local std::mt19937 gerador{std::random_device{}()};
  // The array holds 36 characters plus the terminating null, so sizeof is 37 and the valid indexes
  // are 0 to 35.
  std::uniform_int_distribution<int> d(0, sizeof(kLetras) - 2);
  std::string s;
  for (int i = 0; i < 6; ++i) s += kLetras[d(gerador)];
  return s;
}

ArquivoNovo::~ArquivoNovo() { Descarta(); }

fs::path ArquivoNovo::temporario() const { return pasta_.caminho() / temp_; }

std::string ArquivoNovo::Caminho() const { return (pasta_.caminho() / nome_).string(); }

// Writes in sequence go through EscreveEm with offset -1 rather than a real position.
void ArquivoNovo::Escreve(const void* dados, std::size_t n) { EscreveEm(-1, dados, n); }

void GravaArquivo(const Pasta& pasta, const std::string& nome, std::string_view conteudo, mode_t modo,
                  std::uint64_t reserva) {
  ArquivoNovo f(pasta, nome, modo, reserva);
  f.Escreve(conteudo);
  // If Escreve throws, Conclui is never reached and the destructor discards the temporary file, so
  // the old file stays.
  f.Conclui();
}

void GravaArquivo(const fs::path& pasta, const std::string& nome, std::string_view conteudo, mode_t modo,
                  std::uint64_t reserva) {
  GravaArquivo(Pasta(pasta), nome, conteudo, modo, reserva);
}

void GravaArquivo(const fs::path& arquivo, std::string_view conteudo, mode_t modo) {
  const fs::path pasta = arquivo.has_parent_path() ? arquivo.parent_path() : fs::path(".");
  GravaArquivo(pasta, arquivo.filename().string(), conteudo, modo);
}

ArquivoLido::ArquivoLido(const fs::path& arquivo)
    : ArquivoLido(Pasta(arquivo.has_parent_path() ? arquivo.parent_path() : fs::path(".")),
                  arquivo.filename().string()) {}

std::string LeArquivo(const Pasta& pasta, const std::string& nome, std::uint64_t limite) {
  ArquivoLido f(pasta, nome);
  std::string s;
  char bloco[65536];
  while (const std::size_t k = f.Le(bloco, sizeof bloco)) {
    // The check runs before the append, so a file exactly `limite` bytes long is accepted: with a
    // limit of 100, 90 bytes read and a block of 20, 110 > 100 throws.
    if (s.size() + k > limite)
      throw errors::Erro("O arquivo " + (pasta.caminho() / nome).string() + " excede o tamanho aceito");
    s.append(bloco, k);
  }
  return s;
}

std::string LeArquivo(const fs::path& arquivo, std::uint64_t limite) {
  const fs::path pasta = arquivo.has_parent_path() ? arquivo.parent_path() : fs::path(".");
  return LeArquivo(Pasta(pasta), arquivo.filename().string(), limite);
}

}  // namespace kova::platform
