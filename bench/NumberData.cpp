// Writes COUNT mobile numbers, one per line (LF), of which about PERCENT % repeat an earlier
// one: the input of lists_vs_tools.sh. Deterministic for a given seed.
//
//   number_data COUNT [PERCENT] [SEED] > numbers.txt
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: number_data COUNT [PERCENT] [SEED]\n");
        return 2;
    }
    // strtoull gives 0 for a non-numeric COUNT, so nothing is written.
    const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
    const double repeat = argc > 2 ? std::strtod(argv[2], nullptr) / 100.0 : 0.3;
    // The same seed gives the same output; the default seed applies when none is given.
    std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20120101);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::uniform_int_distribution<std::uint64_t> suffix(0, 999999999);
    const char prefixes[] = {'3', '5', '8'};

    std::vector<std::uint64_t> issued;
    issued.reserve(count);
    std::string out;
    out.reserve(1 << 20);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t number;
        // The first number is always fresh because issued is empty. Only fresh numbers enter
        // issued, so a repeat copies an earlier fresh one.
        if (!issued.empty() && coin(random) < repeat) {
            number =
                issued[std::uniform_int_distribution<std::size_t>(0, issued.size() - 1)(random)];
        } else {
            // Gives 11 digits from 13000000000 to 18999999999. For example, prefix '8' with suffix
            // 123 gives 18000000123. Fresh numbers can still collide by chance.
            number =
                (10 + static_cast<std::uint64_t>(prefixes[random() % 3] - '0')) * 1000000000ULL +
                suffix(random);
            issued.push_back(number);
        }
        out += std::to_string(number);
        out += '\n';
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // A failed flush shows as exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
