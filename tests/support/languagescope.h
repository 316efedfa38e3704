#pragma once

// Switches the message language for the life of a scope and restores the
// one before, so a failing test leaves no other language behind.

#include "app/syspara.h"

class LanguageScope
{
public:
    explicit LanguageScope(int nLanguage) : m_nSaved(g_stSysPara.Language)
    {
        g_stSysPara.Language = nLanguage;
    }
    ~LanguageScope() { g_stSysPara.Language = m_nSaved; }

    LanguageScope(const LanguageScope &) = delete;
    LanguageScope &operator=(const LanguageScope &) = delete;

private:
    int m_nSaved;
};
