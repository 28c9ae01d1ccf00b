#pragma once
#include <cstdint>
#include <string>

// One usable video source as the search found it. Texts are ANSI (Windows-1251) bytes. The
// source list's row owns the one the search made; every viewer window keeps a copy of its own.
struct TTandrilSource {
    static constexpr std::int32_t kRealtime = 1;
    static constexpr std::int32_t kArchive = 2;

    std::int32_t Kind = 0;
    std::string Name;
    std::string Moniker;
    std::string Host;
    std::string Port;
    std::string Login;
    std::string Password;
};
