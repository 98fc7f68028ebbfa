#pragma once
// Ed25519 signatures of the catalog and the maker's key files. Keys travel as
// base64 text: the public key is one line, pinned in renovador.ini.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kova::integrity {

inline const std::string kArquivoChaveSecreta = "kova-catalogo.chave";
inline const std::string kArquivoChavePublica = "kova-catalogo.pub";

struct ParDeChaves {
  std::string publica;  // 32 bytes
  std::string secreta;  // 64 bytes
};

ParDeChaves GeraParDeChaves();
// The detached signature (64 bytes) of `mensagem`.
std::string Assina(std::string_view mensagem, const std::string& secreta);
bool AssinaturaConfere(std::string_view mensagem, std::string_view assinatura, const std::string& publica);

std::string ParaBase64(std::string_view bytes);
// Blanks around the text are ignored; nullopt when it is not base64.
std::optional<std::string> DeBase64(std::string_view texto);
// A public key as written in renovador.ini; nullopt when it is not one.
std::optional<std::string> ChavePublicaDeTexto(std::string_view base64);

// Writes the pair into `pasta`: the secret key readable by its owner only, the
// public key as one base64 line. Never replaces an existing key file.
void GravaParDeChaves(const std::filesystem::path& pasta, const ParDeChaves& par);
// Raises errors::Erro when the file cannot be read or holds no secret key.
std::string LeChaveSecreta(const std::filesystem::path& arquivo);

}  // namespace kova::integrity
