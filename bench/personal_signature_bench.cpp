// Cost of the wallet sign-in's hashing and recovery: Keccak-256 over 32 B, 1 KiB and 64 KiB, and one
// recovery of a personal-message signature's signer.
#include "platform/walletconnect/PersonalSignature.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace wc = platform::walletconnect;

void BM_Keccak256(benchmark::State& state) {
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'k');
    for (auto _ : state)
        benchmark::DoNotOptimize(wc::Keccak256(bytes));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Keccak256)->Arg(32)->Arg(1024)->Arg(64 * 1024);

void BM_RecoverSigner(benchmark::State& state) {
    const std::string message =
        "We connecting to our tamberlow with database with sign id: 0123456789abcdef01234567";
    const std::string signature =
        *wc::SignPersonalMessage(message, "0000000000000000000000000000000000000000000000000000000000000001");
    for (auto _ : state)
        benchmark::DoNotOptimize(wc::RecoverPersonalSigner(message, signature));
}
BENCHMARK(BM_RecoverSigner);

} // namespace
