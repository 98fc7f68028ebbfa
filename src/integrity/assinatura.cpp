/*
 * Wraps libsodium for Ed25519 key pairs, detached signatures and verification, and standard
 * base64. Every public entry first makes sure the library is initialised. Keys are stored as one
 * base64 line followed by a newline. GravaParDeChaves refuses to overwrite either key file, and it
 * creates each new file with its final mode before writing the key into it. LeChaveSecreta accepts
 * only text that decodes to exactly the secret-key size.
 */
#include "integrity/assinatura.h"

#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "errors/erro.h"
#include "platform/arquivos.h"
#include "platform/escrita_segura.h"

namespace kova::integrity {

namespace fs = std::filesystem;

namespace {

void IniciaSodium() {
  static std::once_flag uma;
  // If sodium_init fails, the lambda throws, and std::call_once then leaves the flag unset, so the
  // next call tries again.
  std::call_once(uma, [] {
    if (sodium_init() < 0) throw errors::Erro("Não foi possível iniciar a biblioteca de criptografia");
  });
}

// This is a view of the same bytes, not a copy. It is valid only while `s` is alive.
const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Created with its mode (or, on Windows, its private ACL) before anything is
// written into it, and put in place only where no file has the name.
void GravaNovo(const fs::path& arquivo, const std::string& conteudo, fs::perms modo) {
  // A bare file name such as "x.pub" has no parent, so the current folder is used.
  platform::ArquivoNovo f(platform::Pasta(arquivo.has_parent_path() ? arquivo.parent_path() : fs::path(".")),
                          arquivo.filename().string(), static_cast<mode_t>(modo));
  f.Escreve(conteudo);
  f.ConcluiSemSubstituir();
}

}  // namespace

ParDeChaves GeraParDeChaves() {
  IniciaSodium();
  ParDeChaves par;
  par.publica.resize(crypto_sign_PUBLICKEYBYTES);
  par.secreta.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(par.publica.data()),
                      reinterpret_cast<unsigned char*>(par.secreta.data()));
  return par;
}

std::string Assina(std::string_view mensagem, const std::string& secreta) {
  IniciaSodium();
  // The length is checked before signing because libsodium reads exactly 64 key bytes from the
  // pointer.
  if (secreta.size() != crypto_sign_SECRETKEYBYTES) throw errors::Erro("Chave secreta inválida.");
  std::string assinatura(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(assinatura.data()), nullptr, Bytes(mensagem), mensagem.size(),
                       Bytes(secreta));
  return assinatura;
}

bool AssinaturaConfere(std::string_view mensagem, std::string_view assinatura, const std::string& publica) {
  IniciaSodium();
  // A wrong length is reported as a failed check, without calling the verifier.
  if (assinatura.size() != crypto_sign_BYTES || publica.size() != crypto_sign_PUBLICKEYBYTES) return false;
  return crypto_sign_verify_detached(Bytes(assinatura), Bytes(mensagem), mensagem.size(), Bytes(publica)) == 0;
}

std::string ParaBase64(std::string_view bytes) {
  IniciaSodium();
  const auto variante = sodium_base64_VARIANT_ORIGINAL;
  std::string r(sodium_base64_ENCODED_LEN(bytes.size(), variante), '\0');
  sodium_bin2base64(r.data(), r.size(), Bytes(bytes), bytes.size(), variante);
  // The encoded length includes the terminating zero. For example, a 32-byte key gives 45, and the
  // result keeps 44 characters.
  r.resize(r.size() - 1);  // the terminating zero
  return r;
}

std::optional<std::string> DeBase64(std::string_view texto) {
  IniciaSodium();
  const std::string t = platform::Trim(std::string(texto));
  // The decoded bytes are never more than the characters given, so `t.size()` is enough room.
  std::string r(t.size(), '\0');
  std::size_t n = 0;
  const char* fim = nullptr;
  // No characters are ignored, so anything after the last valid base64 character stops decoding
  // early. The `fim` check then rejects the input, including blanks inside the text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(r.data()), r.size(), t.data(), t.size(), nullptr, &n, &fim,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      fim != t.data() + t.size())
    return std::nullopt;
  r.resize(n);
  return r;
}

std::optional<std::string> ChavePublicaDeTexto(std::string_view base64) {
  auto chave = DeBase64(base64);
  if (!chave || chave->size() != crypto_sign_PUBLICKEYBYTES) return std::nullopt;
  return chave;
}

void GravaParDeChaves(const fs::path& pasta, const ParDeChaves& par) {
  std::error_code ec;
  fs::create_directories(pasta, ec);
  // symlink_status also counts a dangling symlink as existing. Both names are checked before
  // either file is written.
  for (const auto& nome : {kArquivoChaveSecreta, kArquivoChavePublica})
    if (fs::exists(fs::symlink_status(pasta / nome, ec)))
      throw errors::Erro("Já existe uma chave em \"" + (pasta / nome).string() + "\"; ela não será substituída.");
  GravaNovo(pasta / kArquivoChaveSecreta, ParaBase64(par.secreta) + "\n",
            fs::perms::owner_read | fs::perms::owner_write);
  GravaNovo(pasta / kArquivoChavePublica, ParaBase64(par.publica) + "\n",
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

std::string LeChaveSecreta(const fs::path& arquivo) {
  std::string texto;
  try {
    // Read errors are rethrown with the key file's path added.
    texto = platform::LeArquivo(arquivo, 4096);  // a key is one short line
  } catch (const errors::Erro& e) {
    throw errors::Erro("Não foi possível ler a chave secreta \"" + arquivo.string() + "\": " + e.what());
  }
  auto chave = DeBase64(texto);
  if (!chave || chave->size() != crypto_sign_SECRETKEYBYTES)
    throw errors::Erro("O arquivo \"" + arquivo.string() + "\" não contém uma chave secreta.");
  return *chave;
}

}  // namespace kova::integrity
