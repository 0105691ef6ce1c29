#pragma once
#include "high_contrast_colors.h"

// Whether Windows runs in high-contrast mode now (SPI_GETHIGHCONTRAST).
bool HighContrastIsOn();

// The system's colours now, as the high-contrast palette takes them.
ThemeColors ReadThemeColors();
