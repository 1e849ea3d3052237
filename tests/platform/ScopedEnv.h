#pragma once

#include <QByteArray>
#include <cstdlib>
#include <optional>

// Sets or clears one environment variable for the life of the object, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : FName(name) {
        if (const char* old = std::getenv(name))
            FOld = QByteArray(old);
        Apply(value);
    }
    ~ScopedEnv() { Apply(FOld); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<QByteArray>& value) {
        if (value)
            setenv(FName, value->constData(), 1);
        else
            unsetenv(FName);
    }

    const char* FName;
    std::optional<QByteArray> FOld;
};
