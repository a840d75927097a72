#pragma once

// fontconfig knows no alias for the Windows Japanese faces the layouts name;
// map them to their IPA metric twins.
void InstallFontSubstitutions();
