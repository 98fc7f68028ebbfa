/*
 * Tests the integrity pieces: SHA-256 in one call, in pieces, over a file and on a worker thread;
 * key pairs, signing and verification with their Base64 text forms; and the signed version
 * catalog. The catalog's signature text carries a serial and an expiry and signs the catalog's
 * hash. ConfereCatalogo names at most one reason for refusal, checked against the configured
 * public key, the last accepted serial and the current time. The accepted serial lives in the
 * installation's state file, which is private and whose serial never goes down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "errors/erro.h"
#include "integrity/assinatura.h"
#include "integrity/catalogo_assinado.h"
#include "integrity/resumo.h"
#include "privado.h"
#include "temp_dir.h"

namespace kova::integrity {
namespace {

namespace fs = std::filesystem;
using testes::PastaTemp;

TEST(Resumo, ValoresConhecidosEmBlocosEArquivo) {
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  // These are the well-known SHA-256 values of "abc" and of the empty input.
  EXPECT_EQ(Sha256Hex("abc"), abc);
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  ResumoSha256 r;
  r.Atualiza("a", 1);
  r.Atualiza("bc", 2);
  EXPECT_EQ(r.FinalHex(), abc);
  r.Atualiza("abc");  // starts over after FinalHex
  EXPECT_EQ(r.FinalHex(), abc);
  PastaTemp t;
  // 3 << 20 is 3,145,728 bytes, checked against the one-call hash of the same text.
  const std::string grande(3 << 20, 'x');
  EXPECT_EQ(Sha256Arquivo(t.escreve("g", grande)), Sha256Hex(grande));
  EXPECT_THROW(Sha256Arquivo(t / "nao-existe"), errors::Erro);
  EXPECT_TRUE(ResumoValido(abc));
  // Only 64 lower-case hex digits pass: upper case and 63 digits fail.
  EXPECT_FALSE(ResumoValido("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  EXPECT_FALSE(ResumoValido(abc.substr(1)));
}

// The thread's hash is the same whatever the pieces: within a block, across
// blocks, more than the queue holds at once, a file first, and again after FinalHex.
TEST(Resumo, EmParaleloIgualAoSequencial) {
  // That is kBlocos + 3 whole blocks and 12345 bytes more, so the data exceeds the queue and ends
  // in a partial block.
  std::string dados(ResumoEmParalelo::kTamanhoBloco * (ResumoEmParalelo::kBlocos + 3) + 12345, '\0');
  // Each byte depends on its position and on a slow drift every 4099 bytes, so a lost or reordered
  // piece changes the hash.
  for (std::size_t i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>(i * 7 + i / 4099);
  const std::string esperado = Sha256Hex(dados);
  ResumoEmParalelo r;
  // The piece sizes are one byte, 16384 bytes, one byte past a block, and all the data at once.
  for (std::size_t pedaco : {std::size_t{1}, std::size_t{16384}, ResumoEmParalelo::kTamanhoBloco + 1, dados.size()}) {
    SCOPED_TRACE(pedaco);
    for (std::size_t i = 0; i < dados.size(); i += pedaco)
      r.Atualiza(dados.data() + i, std::min(pedaco, dados.size() - i));
    EXPECT_EQ(r.FinalHex(), esperado);
  }
  PastaTemp t;
  r.AtualizaArquivo(t.escreve("inicio", dados.substr(0, 1000)));
  r.Atualiza(dados.data() + 1000, dados.size() - 1000);
  EXPECT_EQ(r.FinalHex(), esperado);
  // FinalHex with nothing added since the last one gives the hash of empty input.
  EXPECT_EQ(r.FinalHex(), Sha256Hex(""));
}

TEST(Assinatura, ConfereSoComAChaveEAMensagemCertas) {
  const auto par = GeraParDeChaves(), outro = GeraParDeChaves();
  const std::string sig = Assina("catalogo", par.secreta);
  EXPECT_TRUE(AssinaturaConfere("catalogo", sig, par.publica));
  // A changed message, another key and a signature missing its first byte each fail.
  EXPECT_FALSE(AssinaturaConfere("catalogo!", sig, par.publica));
  EXPECT_FALSE(AssinaturaConfere("catalogo", sig, outro.publica));
  EXPECT_FALSE(AssinaturaConfere("catalogo", sig.substr(1), par.publica));
  // Whitespace around Base64 is ignored, while text that is not Base64 gives nullopt.
  EXPECT_EQ(DeBase64(" " + ParaBase64(sig) + "\n"), sig);
  EXPECT_EQ(DeBase64("não é base64"), std::nullopt);
  EXPECT_EQ(ChavePublicaDeTexto(ParaBase64(par.publica)), par.publica);
  // The secret key's text is not accepted as a public key.
  EXPECT_EQ(ChavePublicaDeTexto(ParaBase64(par.secreta)), std::nullopt);
}

TEST(Assinatura, ArquivosDeChaves) {
  PastaTemp t;
  const auto par = GeraParDeChaves();
  GravaParDeChaves(t / "chaves", par);
  const auto secreta = t / "chaves" / kArquivoChaveSecreta;
  EXPECT_TRUE(testes::ArquivoPrivado(secreta));
  EXPECT_EQ(LeChaveSecreta(secreta), par.secreta);
  EXPECT_EQ(ChavePublicaDeTexto(PastaTemp::le(t / "chaves" / kArquivoChavePublica)), par.publica);
  // A second pair never replaces the first.
  EXPECT_THROW(GravaParDeChaves(t / "chaves", GeraParDeChaves()), errors::Erro);
  EXPECT_EQ(LeChaveSecreta(secreta), par.secreta);
  // The public key file is refused when read as a secret key.
  EXPECT_THROW(LeChaveSecreta(t / "chaves" / kArquivoChavePublica), errors::Erro);
}

TEST(CatalogoAssinado, DataUtc) {
  EXPECT_EQ(FormataUtc(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormataUtc(1798761599), "2026-12-31T23:59:59Z");
  EXPECT_EQ(LeUtc("2026-12-31T23:59:59Z"), 1798761599);
  // 30 February and a space in place of 'T' are both refused.
  EXPECT_EQ(LeUtc("2026-02-30T00:00:00Z"), std::nullopt);
  EXPECT_EQ(LeUtc("2026-12-31 23:59:59Z"), std::nullopt);
}

TEST(CatalogoAssinado, CadaConferencia) {
  const auto par = GeraParDeChaves(), outro = GeraParDeChaves();
  const std::string chave = ParaBase64(par.publica);
  const std::string xml = "<DATAPACKET/>";
  const long long agora = 1'800'000'000;
  // The helper signs serial, expiry and the catalog's hash with the main secret key unless another
  // key is given.
  auto assinatura = [&](long long serie, long long validade, const std::string& secreta = "") {
    return GeraAssinatura({serie, validade, Sha256Hex(xml)}, secreta.empty() ? par.secreta : secreta);
  };
  const std::string boa = assinatura(100, agora + 60);
  std::string trocada = boa;
  // "SERIE 100" is 9 characters, so only the serial in the signed line changes.
  trocada.replace(trocada.find("SERIE 100"), 9, "SERIE 999");
  struct Caso {
    const char* nome;
    std::optional<std::string> sig;
    std::string xml, chave;
    long long ultima;
    Recusa esperada;
  };
  // Worked: a last serial of 99 or 100 accepts serial 100 and 101 refuses it, so only a lower
  // serial is old; CR LF line ends break the signature because the signed text must match byte for
  // byte.
  const Caso casos[] = {
      {"aceito", boa, xml, chave, 99, Recusa::Nenhuma},
      {"mesma série outra vez", boa, xml, chave, 100, Recusa::Nenhuma},
      {"linhas CR LF",
       [&] {
         std::string s;
         for (char c : boa) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }(),
       xml, chave, 0, Recusa::AssinaturaInvalida},
      {"série mais antiga", boa, xml, chave, 101, Recusa::SerieAntiga},
      {"vencido", assinatura(100, agora - 1), xml, chave, 0, Recusa::Vencido},
      {"catálogo alterado", boa, xml + " ", chave, 0, Recusa::ResumoDiferente},
      {"linha assinada alterada", trocada, xml, chave, 0, Recusa::AssinaturaInvalida},
      {"outra chave", assinatura(100, agora + 60, outro.secreta), xml, chave, 0, Recusa::AssinaturaInvalida},
      {"sem assinatura", std::nullopt, xml, chave, 0, Recusa::SemAssinatura},
      {"formato", "KOVA-CATALOGO-ASSINADO 2\n" + boa.substr(boa.find('\n') + 1), xml, chave, 0,
       Recusa::FormatoInvalido},
      {"texto qualquer", std::string("lixo"), xml, chave, 0, Recusa::FormatoInvalido},
      {"chave configurada inválida", boa, xml, "xyz", 0, Recusa::ChaveInvalida},
  };
  for (const auto& c : casos) {
    const auto r = ConfereCatalogo(c.sig, c.xml, c.chave, c.ultima, agora);
    EXPECT_EQ(r.recusa, c.esperada) << c.nome;
    if (r.recusa != Recusa::Nenhuma) {
      // Every refusal's text says that the previous catalog was kept.
      EXPECT_NE(TextoRecusa(r, c.ultima).find("mantido"), std::string::npos) << c.nome;
    }
  }
  EXPECT_EQ(ConfereCatalogo(boa, xml, chave, 0, agora).dados.serie, 100);
  const auto antiga = ConfereCatalogo(boa, xml, chave, 150, agora);
  // The text names both serials, the refused one first.
  EXPECT_EQ(TextoRecusa(antiga, 150),
            "Catálogo de versões recusado: ele é mais antigo (série 100) que o último aceito nesta instalação (série "
            "150). O catálogo anterior foi mantido.");
}

TEST(CatalogoAssinado, SerieNoEstadoDaInstalacao) {
  PastaTemp t;
  const auto estado = t / kArquivoEstado;
  // A missing state file reads as serial 0.
  EXPECT_EQ(SerieAceita(estado), 0);
  t.escreve(kArquivoEstado, "[ARMAZENAMENTO]\r\nPendente=1\r\n");
  // The existing key Pendente must survive the write.
  fs::permissions(estado, fs::perms::owner_read | fs::perms::owner_write);
  GravaSerieAceita(estado, 1'800'000'123);
  EXPECT_EQ(SerieAceita(estado), 1'800'000'123);
  EXPECT_NE(PastaTemp::le(estado).find("Pendente=1"), std::string::npos);
  fs::remove(estado);
  GravaSerieAceita(estado, 7);
  EXPECT_EQ(SerieAceita(estado), 7);
  // A state file created by the write is private.
  EXPECT_TRUE(testes::ArquivoPrivado(estado));
  // The serial on disk never goes down, whoever writes after whom.
  GravaSerieAceita(estado, 9);
  GravaSerieAceita(estado, 8);
  EXPECT_EQ(SerieAceita(estado), 9);
  // Not a file this process may read: an error naming it, never an empty state.
  fs::remove(estado);
  // A directory in the file's place makes both the read and the write throw.
  fs::create_directory(estado);
  for (auto f : {std::function<void()>([&] { SerieAceita(estado); }),
                 std::function<void()>([&] { GravaSerieAceita(estado, 10); })}) {
    try {
      f();
      ADD_FAILURE() << "sem erro";
    } catch (const errors::Erro& e) {
      EXPECT_NE(std::string(e.what()).find(estado.string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kova::integrity
