#pragma once

#include <QByteArray>
#include <cstdlib>
#include <ctime>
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

// The process's time zone for the life of the object: the C library reads TZ again on entry and on
// exit, so no later test runs in the zone left behind.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        FEnv.emplace("TZ", QByteArray(zone));
        tzset();
    }
    ~ScopedZone() {
        FEnv.reset();
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<ScopedEnv> FEnv;
};
