#pragma once
// Window messages between the suite's programs on one machine: the stand-in
// for FindWindow, SetForegroundWindow and a synchronous WM_COPYDATA.
//
// A window that receives messages is an endpoint: a Unix socket named
// "<class>.<handle>" in the account's endpoint folder (mode 0700), found from
// the uid alone: /run/kova for root, /run/user/<uid>/kova when the system keeps
// that runtime folder, else /tmp/kova-<uid> (or /tmp/kova-<uid>.XXXXXX when
// another account took that name). KOVA_RAIZ_MENSAGENS moves /run and /tmp
// under another folder (tests). A message is one frame on a fresh connection,
// answered by the receiver's signed result. While a sender waits for that
// result it serves the endpoints of its own process, so that a reply sent back
// during the send arrives before the send returns. Peers of another user are
// refused on both sides.
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kova::platform {

// A window handle (HWND): unique on the machine while its process lives; 0 is none.
using Janela = std::int64_t;

enum class TipoMensagem : std::uint32_t {
  CopyData = 0x004A,        // WM_COPYDATA
  TrazParaFrente = 0x8001,  // SetForegroundWindow
};

struct MensagemJanela {
  TipoMensagem tipo = TipoMensagem::CopyData;
  Janela remetente = 0;  // wParam: the sending window
  std::uint64_t dwData = 0;
  std::string dados;  // the data block (cbData bytes)
};

// The largest data block accepted; the suite's records take a few KiB. A larger
// frame is refused before its data is read.
inline constexpr std::size_t kMaximoDados = 16 * 1024;
// A receiver that has not answered within this time counts as no reply. Windows
// would wait for ever; a minute is far beyond any answer the suite's programs give.
inline constexpr std::chrono::milliseconds kTempoLimiteEnvio{60000};

// The endpoint folder where this process's windows listen, created when
// missing. Raises errors::Erro when it is not a folder of this user closed to
// everyone else.
std::filesystem::path PastaEndpoints();

// A window that receives messages. The handler's result goes back to the sender.
// An exception that escapes the handler is given to `aoErro` after the sender
// got 0; without `aoErro` it propagates from Atende.
class Endpoint {
 public:
  using Tratador = std::function<std::int64_t(const MensagemJanela&)>;
  using TratadorErro = std::function<void(const std::exception&)>;

  Endpoint(std::string classe, Tratador tratador, TratadorErro aoErro = {});
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  Janela handle() const { return handle_; }
  const std::string& classe() const { return classe_; }
  // The listening socket: readable when a message waits (for an event loop's notifier).
  int descritor() const { return fd_; }
  // Serves every message waiting, without blocking.
  void Atende();

 private:
  void AtendeConexao(int conexao);
  // The window procedure on Windows, which keeps a handler's error in `pendente_`
  // until the sender has its result.
  friend struct ProcedimentoJanela;

  std::string classe_;
  Tratador tratador_;
  TratadorErro aoErro_;
  Janela handle_ = 0;
  std::filesystem::path caminho_;
  int fd_ = -1;
  std::exception_ptr pendente_;
};

// Waits up to `limite` for messages to the endpoints of this process and serves
// those that came (the loop of a program without an event loop of its own).
void AtendeMensagens(std::chrono::milliseconds limite);

// A live window of the class, if any. Sockets left by dead processes are removed.
std::optional<Janela> FindWindow(const std::string& classe);
// The same, telling also whether a window of the class exists that could not be
// reached (its queue is full, or it belongs to another user).
struct JanelaProcurada {
  std::optional<Janela> viva;
  bool semResposta = false;
};
JanelaProcurada ProcuraJanela(const std::string& classe);
// Sends and waits for the receiver's result; empty when the window does not
// exist, refuses the message or does not answer within `limite`.
std::optional<std::int64_t> SendMessage(Janela destino, const MensagemJanela& m,
                                        std::chrono::milliseconds limite = kTempoLimiteEnvio);
// Asks the window to come to the foreground.
bool SetForegroundWindow(Janela destino, Janela remetente = 0);

// Frame on the wire: type (u32), data size (u32), sender (i64), dwData (u64),
// then the data; answered by the result (i64). Native byte order: one machine.
inline constexpr std::size_t kTamanhoCabecalho = 24;
std::string MontaQuadro(const MensagemJanela& m);

}  // namespace kova::platform
