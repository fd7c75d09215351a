#pragma once
// Pictures looked up once after a stage pack or the help pack is loaded,
// kept for the screens that draw them every frame. A reference is null (an
// index -1) when its picture was not in the pack, and is cleared when its
// picture is deleted from the collection.
#include <array>
#include <cstdint>

namespace zmx {

class TPictureCollection;
class TPictureCollectionItem;

// Status boards of play (set after "pack_stage" + d, d not 9).
extern TPictureCollectionItem* ScoreBoardPic;        // "scoreboard"
extern TPictureCollectionItem* TimeBoardPic;         // "timeboard"
extern TPictureCollectionItem* LivesBoardPic;        // "livesboard"
extern TPictureCollectionItem* StageBoardPic;        // "stageboard"
extern TPictureCollectionItem* LittleBonusesFramePic;  // "little_bonuses_ramka"
extern TPictureCollectionItem* LittleBonusesPic;     // "little_bonuses"
extern std::array<TPictureCollectionItem*, 5> FragPics;  // "frag1".."frag4"; [0] unused

// Backdrop pieces of the world d.
extern TPictureCollectionItem* BackdropFloorPic;   // "0000_" + d
extern int32_t BackdropFloorIndex;                 // its position in the collection
extern TPictureCollectionItem* BackdropTopPic;     // d + "_top"
extern TPictureCollectionItem* BackdropBottomPic;  // d + "_bottom"
extern TPictureCollectionItem* BackdropLeftPic;    // d + "_left"
extern TPictureCollectionItem* BackdropRightPic;   // d + "_right"

// Help screen (set after "pack_help"). Symbol sheets in the order green,
// red, cyan, yellow, white.
inline constexpr int kHelpSymbolSheets = 5;
extern std::array<TPictureCollectionItem*, kHelpSymbolSheets> HelpSymbolPics;
extern std::array<int32_t, kHelpSymbolSheets> HelpSymbolIndex;
extern TPictureCollectionItem* HelpTopPic;     // "help_top"
extern TPictureCollectionItem* HelpBottomPic;  // "help_bottom"
extern TPictureCollectionItem* HelpBackPic;    // "fon_out"

// Looks the stage references up for world digit d.
void LookUpStagePictures(TPictureCollection& list, char d);
void LookUpHelpPictures(TPictureCollection& list);
// Called before the picture at `index` leaves the collection: clears the
// references to it and moves later indices down one place.
void ForgetPicture(const TPictureCollection& list, int index);
// Every reference back to null and -1.
void ClearPictureRefs();

}  // namespace zmx
