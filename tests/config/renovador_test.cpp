/*
 * Tests reading renovador.ini. With no file, the built-in values apply; keys present replace only
 * their own defaults, matched regardless of case. A base address gains its final "/", a
 * non-numeric port throws, and a file written by GravaRenovador reads back through
 * KOVA_RENOVADOR_INI and is readable only by its owner.
 */
#include "config/renovador.h"

#include <gtest/gtest.h>

#include "errors/erro.h"
#include "privado.h"
#include "temp_dir.h"

using namespace kova::config;
using kova::testes::PastaTemp;

TEST(Renovador, SemArquivoValemOsPadroes) {
  PastaTemp t;
  Renovador r = CarregaRenovador(t / "renovador.ini");
  EXPECT_EQ(r.BANCO.Usuario, "QTSKOVA8");
  EXPECT_EQ(r.BANCO.UsuarioAdministrador, "SYSDBA");
  EXPECT_EQ(r.SERVIDOR1.FTPPorta, 21);
  EXPECT_EQ(r.SERVIDOR1.HTTP.substr(r.SERVIDOR1.HTTP.size() - 5), "/web/");
  EXPECT_EQ(r.SERVIDOR2.HTTP.back(), '/');
  // Only the sizes of the built-in keys are checked, not their values.
  EXPECT_EQ(r.CHAVES.Crip.size(), 4u);
  EXPECT_EQ(r.CHAVES.CripAutentica.size(), 4u);
  EXPECT_EQ(r.CHAVES.Handshake.size(), 18u);
  EXPECT_EQ(r.BANCO.Senha.size(), 4u);
}

TEST(Renovador, ChavesDoArquivoEPadroesDoResto) {
  PastaTemp t;
  // The lower-case "servidor2" and "http" still match their keys, and the quoted password keeps
  // its inner space without the quotes.
  auto arq = t.escreve("renovador.ini",
                       "[servidor2]\r\nhttp=http://127.0.0.1:8080/\r\nFTPPorta=2121\r\n"
                       "[BANCO]\r\nSenha=\"s e\"\r\n[CHAVES]\r\nCrip=abcd\r\n");
  Renovador r = CarregaRenovador(arq);
  EXPECT_EQ(r.SERVIDOR2.HTTP, "http://127.0.0.1:8080/");
  EXPECT_EQ(r.SERVIDOR2.FTPPorta, 2121);
  EXPECT_EQ(r.BANCO.Senha, "s e");
  EXPECT_EQ(r.CHAVES.Crip, "abcd");
  // Keys absent from the file keep the built-in values.
  EXPECT_EQ(r.SERVIDOR1.FTP, Renovador{}.SERVIDOR1.FTP);
  EXPECT_EQ(r.CHAVES.Handshake, Renovador{}.CHAVES.Handshake);

  // A base address without its final "/" gets it.
  t.escreve("sem_barra.ini", "[SERVIDOR1]\r\nHTTP=http://127.0.0.1:8080/web\r\n");
  EXPECT_EQ(CarregaRenovador(t / "sem_barra.ini").SERVIDOR1.HTTP, "http://127.0.0.1:8080/web/");

  t.escreve("ruim.ini", "[SERVIDOR1]\r\nFTPPorta=vinte\r\n");
  // A non-numeric port throws ErroConversao instead of falling back to the default.
  EXPECT_THROW(CarregaRenovador(t / "ruim.ini"), kova::errors::ErroConversao);
}

TEST(Renovador, GravaELeDeVoltaPelaVariavel) {
  PastaTemp t;
  Renovador r;
  // The accented name checks that non-ASCII text survives writing and reading back.
  r.SERVIDOR1.Nome = "Teste ção";
  r.SERVIDOR1.FTPPorta = 10021;
  r.BANCO.SenhaAdministrador = "outra";
  GravaRenovador(t / "r.ini", r);
  kova::platform::AmbienteFixo amb;
  amb.define("KOVA_RENOVADOR_INI", (t / "r.ini").string());
  // This overload takes the file's path from KOVA_RENOVADOR_INI in the given environment.
  Renovador lido = CarregaRenovador(amb);
  EXPECT_EQ(lido.SERVIDOR1.Nome, "Teste ção");
  EXPECT_EQ(lido.SERVIDOR1.FTPPorta, 10021);
  EXPECT_EQ(lido.BANCO.SenhaAdministrador, "outra");
  // It holds passwords: readable by its owner only.
  EXPECT_TRUE(kova::testes::ArquivoPrivado(t / "r.ini"));
}
