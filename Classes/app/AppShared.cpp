// Definitions and start values of the process-wide performance settings.
// The open and pressed tables start as those of key 1 ("D").
#include "app/AppShared.h"

int nowpage = 1;
int biandiao = 1;
bool isBianD = false;
int yin_int[kXianCount] = {0};
int anyin_int[kXianCount] = {1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1};
bool isSkill = true;
int sound = kTimbreForte;
bool havechange = false;
int zitherTypes = kSkinRed;
bool ispush = false;
int screenFit = kScreenStretch;
bool teaching = false;
int teachingMode = kTeachingDemonstration;
RefArray* songNotes = nullptr;
std::string teachingSongTitle;
std::vector<NotationBar> teachingBars;
int teachingTonic = 25;
int lessonTempoPercent = 100;
bool lessonMetronome = false;
int teachingSong = 0;
