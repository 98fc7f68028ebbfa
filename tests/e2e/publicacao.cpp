#include "publicacao.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "catalog/descompacta.h"
#include "catalog/nome_remoto.h"
#include "catalog/pacote_dados.h"
#include "integrity/catalogo_assinado.h"
#include "integrity/resumo.h"
#include "pe/gera_pe.h"
#include "platform/relogio.h"

namespace kova::testes {

namespace fs = std::filesystem;

namespace {

bool PublicadoSemCompactar(const std::string& nome) {
  return nome == "7z.dll" || nome == "7za.dll" || nome == "turbo_baixador.exe";
}

std::string SoDigitosDe(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

catalog::RegistroCatalogo Registro(const ModuloPublicado& m) {
  catalog::RegistroCatalogo r;
  r.ARQUIVO = m.nome;
  r.DESCRICAO = "Módulo " + m.nome;
  r.VERSAOSTR = m.versao;
  r.VERSAO = m.versao.empty() ? 0 : std::stod(SoDigitosDe(m.versao));
  r.DATA = {m.data.ano, m.data.mes, m.data.dia};
  r.HORA = {0, 0, 0, m.data.hora, m.data.minuto};
  r.TAMANHO = static_cast<double>(BytesDoModulo(m).size()) / 1024.0;
  r.ESTADO = m.estado;
  r.USUARIO = "teste";
  return r;
}

// versao.xml and versao.zip (with VERSAO.SIG when `o` signs).
void GravaCatalogo(const fs::path& pasta, const std::string& xml, const OpcoesPublicacao& o) {
  std::ofstream(pasta / "versao.xml", std::ios::binary) << xml;
  std::vector<std::pair<std::string, std::string>> entradas = {{"VERSAO.XML", xml}};
  if (!o.chaveSecreta.empty())
    entradas.emplace_back(integrity::kArquivoAssinatura,
                          integrity::GeraAssinatura({o.serie, o.validade, integrity::Sha256Hex(xml)}, o.chaveSecreta));
  GravaZipEntradas(pasta / "versao.zip", entradas);
}

}  // namespace

std::string BytesDoModulo(const ModuloPublicado& m) {
  if (m.versao.empty()) return m.conteudo;
  return ferramentas::GeraPE(ferramentas::VersaoDeTexto(m.versao));
}

void GravaZip(const fs::path& zip, const std::string& nome, const std::string& bytes, bool executavel,
              const platform::DataHora& data) {
  std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
  archive_write_set_format_zip(a.get());
  if (archive_write_open_filename(a.get(), zip.c_str()) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a.get()));
  std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
  archive_entry_set_pathname(e.get(), nome.c_str());
  archive_entry_set_filetype(e.get(), AE_IFREG);
  archive_entry_set_perm(e.get(), executavel ? 0755 : 0644);
  archive_entry_set_size(e.get(), static_cast<la_int64_t>(bytes.size()));
  archive_entry_set_mtime(e.get(), static_cast<time_t>(platform::SegundosLocais(data)), 0);
  archive_write_header(a.get(), e.get());
  archive_write_data(a.get(), bytes.data(), bytes.size());
  archive_write_close(a.get());
}

void Publica(const fs::path& pasta, const std::vector<ModuloPublicado>& modulos, const OpcoesPublicacao& o) {
  fs::create_directories(pasta);
  std::vector<catalog::RegistroCatalogo> registros;
  for (const auto& m : modulos) {
    registros.push_back(Registro(m));
    const std::string remoto = catalog::NomeRemoto(m.nome);
    const fs::path publicado = pasta / (PublicadoSemCompactar(m.nome) ? m.nome : remoto);
    if (!m.publicado) continue;
    if (PublicadoSemCompactar(m.nome) || remoto == m.nome)
      std::ofstream(publicado, std::ios::binary) << BytesDoModulo(m);
    else
      GravaZip(publicado, m.nome, BytesDoModulo(m), m.executavel, m.data);
    if (o.resumos) registros.back().SHA256 = integrity::Sha256Arquivo(publicado);
  }
  GravaCatalogo(pasta, catalog::GeraPacote(registros), o);
}

void ReescreveCatalogo(const fs::path& pasta, const OpcoesPublicacao& o,
                       const std::function<void(std::string&)>& altera) {
  auto entradas = catalog::LeEntradas(pasta / "versao.zip", {"VERSAO.XML"}, 64 << 20);
  altera(entradas["VERSAO.XML"]);
  GravaCatalogo(pasta, entradas["VERSAO.XML"], o);
}

void GravaZipEntradas(const fs::path& zip, const std::vector<std::pair<std::string, std::string>>& entradas) {
  std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
  archive_write_set_format_zip(a.get());
  if (archive_write_open_filename(a.get(), zip.c_str()) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a.get()));
  for (const auto& [nome, bytes] : entradas) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), nome.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_mtime(e.get(), static_cast<time_t>(platform::SegundosLocais({2024, 1, 31, 17, 45})), 0);
    archive_write_header(a.get(), e.get());
    archive_write_data(a.get(), bytes.data(), bytes.size());
  }
  archive_write_close(a.get());
}

}  // namespace kova::testes
