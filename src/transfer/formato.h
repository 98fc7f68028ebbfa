#pragma once
// Texts of the transfer windows: numbers in the Brazilian format (thousands
// ".", decimals ","), whatever the machine's locale.
#include <cstdint>
#include <string>

namespace kova::transfer {

// `valor` with `casas` decimals, rounded half away from zero; with thousands
// separators when `milhares` (the ",0.00" pattern) and without ("0.00").
std::string FormataNumero(double valor, int casas, bool milhares);

// Round to the nearest whole number, halves to even (Pascal's Round).
std::int64_t ArredondaBancario(double v);

// pStatus of the HTTP window at a progress event: `recebidos` bytes so far,
// `total` announced bytes (0: unknown), `segundos` since the start of the
// transfer. The speed is the real one (bytes over the elapsed time), so that a
// small or slow file does not read 0,00K/s.
std::string TextoProgressoHttp(std::int64_t recebidos, std::int64_t total, double segundos);

// The FTP window's speed panel: "Download Velocidade : 0,00 KB/s; Tempo Restante hh:mm:ss".
// `velocidade` is the average in kilobytes per second, `maximo` the bar's maximum.
std::string TextoVelocidadeFtp(double velocidade, std::int64_t maximo, std::int64_t bytes);

}  // namespace kova::transfer
