/*
 * Keeps the pictures that the screens draw often as direct pointers, with a collection index
 * beside the floor and the help symbol sheets. SwitchPack fills them by name once a stage or help
 * pack is loaded, and calls ForgetPicture before it deletes a picture, so that no reference
 * outlives its item. Two tables of addresses let the clearing code treat the separate globals
 * alike.
 */
#include "assets/asset_refs.h"

#include <string>

#include "platform/picture_collection.h"

namespace zmx {

TPictureCollectionItem* ScoreBoardPic;
TPictureCollectionItem* TimeBoardPic;
TPictureCollectionItem* LivesBoardPic;
TPictureCollectionItem* StageBoardPic;
TPictureCollectionItem* LittleBonusesFramePic;
TPictureCollectionItem* LittleBonusesPic;
std::array<TPictureCollectionItem*, 5> FragPics;

TPictureCollectionItem* BackdropFloorPic;
int32_t BackdropFloorIndex = -1;
TPictureCollectionItem* BackdropTopPic;
TPictureCollectionItem* BackdropBottomPic;
TPictureCollectionItem* BackdropLeftPic;
TPictureCollectionItem* BackdropRightPic;

std::array<TPictureCollectionItem*, kHelpSymbolSheets> HelpSymbolPics;
std::array<int32_t, kHelpSymbolSheets> HelpSymbolIndex = {-1, -1, -1, -1, -1};
TPictureCollectionItem* HelpTopPic;
TPictureCollectionItem* HelpBottomPic;
TPictureCollectionItem* HelpBackPic;

namespace {

constexpr const char* kHelpSymbolNames[kHelpSymbolSheets] = {
    "help_symbols_green", "help_symbols_red", "help_symbols_cyan", "help_symbols_yellow",
    "help_symbols_white"};

// Clearing goes through this table alone, so a new reference must be added here too or it would
// dangle once its picture is deleted. FragPics[0] is left out because no lookup sets it.
TPictureCollectionItem** const kAllPointers[] = {
    &ScoreBoardPic,   &TimeBoardPic,      &LivesBoardPic,     &StageBoardPic,
    &LittleBonusesFramePic, &LittleBonusesPic, &FragPics[1],   &FragPics[2],
    &FragPics[3],     &FragPics[4],       &BackdropFloorPic,  &BackdropTopPic,
    &BackdropBottomPic, &BackdropLeftPic, &BackdropRightPic,  &HelpSymbolPics[0],
    &HelpSymbolPics[1], &HelpSymbolPics[2], &HelpSymbolPics[3], &HelpSymbolPics[4],
    &HelpTopPic,      &HelpBottomPic,     &HelpBackPic};

int32_t* const kAllIndices[] = {&BackdropFloorIndex, &HelpSymbolIndex[0], &HelpSymbolIndex[1],
                                &HelpSymbolIndex[2], &HelpSymbolIndex[3], &HelpSymbolIndex[4]};

}  // namespace

void LookUpStagePictures(TPictureCollection& list, char d) {
  // A string, since adding a char to a literal would move the pointer instead of joining text. For
  // d = '3' the names are "0000_3", "3_top" and so on.
  const std::string w(1, d);
  ScoreBoardPic = list.Find("scoreboard");
  TimeBoardPic = list.Find("timeboard");
  LivesBoardPic = list.Find("livesboard");
  StageBoardPic = list.Find("stageboard");
  LittleBonusesFramePic = list.Find("little_bonuses_ramka");
  LittleBonusesPic = list.Find("little_bonuses");
  for (int i = 1; i <= 4; ++i) FragPics[size_t(i)] = list.Find("frag" + std::to_string(i));
  BackdropFloorIndex = list.IndexOf("0000_" + w);
  // Taken from the index just found, so pointer and index name the same item; -1 must not reach
  // the list.
  BackdropFloorPic = BackdropFloorIndex >= 0 ? &list[BackdropFloorIndex] : nullptr;
  BackdropTopPic = list.Find(w + "_top");
  BackdropBottomPic = list.Find(w + "_bottom");
  BackdropLeftPic = list.Find(w + "_left");
  BackdropRightPic = list.Find(w + "_right");
}

void LookUpHelpPictures(TPictureCollection& list) {
  for (int i = 0; i < kHelpSymbolSheets; ++i) {
    HelpSymbolIndex[size_t(i)] = list.IndexOf(kHelpSymbolNames[i]);
    HelpSymbolPics[size_t(i)] = HelpSymbolIndex[size_t(i)] >= 0 ? &list[HelpSymbolIndex[size_t(i)]] : nullptr;
  }
  HelpTopPic = list.Find("help_top");
  HelpBottomPic = list.Find("help_bottom");
  HelpBackPic = list.Find("fon_out");
}

void ForgetPicture(const TPictureCollection& list, int index) {
  if (index < 0 || index >= list.Count()) return;
  // The item must still be in the list here, because references are matched by its address.
  const TPictureCollectionItem* gone = &list[index];
  for (TPictureCollectionItem** ref : kAllPointers)
    if (*ref == gone) *ref = nullptr;
  for (int32_t* i : kAllIndices) {
    // With index 4, a kept 4 becomes -1, a 7 becomes 6 and a 2 stays. An unset -1 is never above a
    // valid index, so it stays too.
    if (*i == index) *i = -1;
    else if (*i > index) --*i;
  }
}

void ClearPictureRefs() {
  for (TPictureCollectionItem** ref : kAllPointers) *ref = nullptr;
  for (int32_t* i : kAllIndices) *i = -1;
}

}  // namespace zmx
