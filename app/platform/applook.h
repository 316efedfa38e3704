#pragma once

// The font names the design asks for are Windows fonts. Before any font is
// made, they are mapped to the free families the set-up installs: a CJK font
// for the Chinese texts, Liberation for the metric-compatible Latin ones.
void InstallFontSubstitutes();

// The application font from the system parameters (family and pixel size).
void ApplyApplicationFont();

// The application style sheet from the resources (a missing one clears it).
void LoadAppStyleSheet();
