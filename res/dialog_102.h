#pragma once
// Dialog template 102, the main window, as data: its controls in creation
// order, which is also the tab order, with positions in dialog units. The
// window builds itself from this table; nothing here depends on a toolkit.
// The template carries no text: every caption is set from the message table
// when the window opens.

namespace dialog102 {

// Resource ids of the window's pictures, icon and pointer.
inline constexpr int IDB_PROGRESS = 200;
inline constexpr int IDB_FOLDER_CLOSED = 201;
inline constexpr int IDB_FOLDER_OPEN = 202;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDC_HAND = 136;

// Control ids.
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_GROUP_SOURCE = 900;
inline constexpr int IDC_GROUP_DEST = 901;
inline constexpr int IDC_GROUP_KEY = 902;
inline constexpr int IDC_LABEL_PASSWORD = 903;
inline constexpr int IDC_LABEL_TYPE = 904;
inline constexpr int IDC_SOURCE = 1000;
inline constexpr int IDC_BROWSE_SOURCE = 1001;
inline constexpr int IDC_DEST = 1002;
inline constexpr int IDC_BROWSE_DEST = 1003;
inline constexpr int IDC_PASSWORD = 1004;
inline constexpr int IDC_TYPE = 1005;
inline constexpr int IDC_RUN_AFTER = 1006;
inline constexpr int IDC_METHOD0 = 1007;
inline constexpr int IDC_METHOD1 = 1008;
inline constexpr int IDC_METHOD2 = 1009;
inline constexpr int IDC_LINK = 1010;
inline constexpr int IDC_ENCRYPT = 1011;
inline constexpr int IDC_DECRYPT = 1012;
inline constexpr int IDC_PROGRESS = 1013;
inline constexpr int IDC_ABOUT_LINK = 1014;  // under the web link: what the format protects

// Commands the window posts to itself.
inline constexpr int ID_START_JOB = 10000;
inline constexpr int ID_REFRESH_CONTROLS = 10001;

enum class ControlKind {
    Edit,
    PasswordEdit,     // characters hidden
    OwnerDrawButton,  // painted by the dialog
    GroupBox,
    Label,        // static text, left-aligned
    ComboBox,     // drop-down list, no typing, not sorted
    CheckBox,     // automatic
    RadioButton,  // automatic
    PushButton,
    DefaultPushButton,  // Enter presses it
    Icon,               // static picture of icon IDR_MAINFRAME
};

// Style bits that change behaviour; borders and scrolling are implied by the kind.
inline constexpr unsigned WS_TABSTOP = 0x1;
inline constexpr unsigned WS_GROUP = 0x2;  // starts a group (radio buttons, mnemonics)
inline constexpr unsigned BS_FLAT = 0x4;
inline constexpr unsigned BS_CENTER = 0x8;

struct DialogUnitRect {
    int x, y, cx, cy;
};

struct ControlTemplate {
    int nId;
    ControlKind kind;
    unsigned nStyle;
    DialogUnitRect rc;
    const char* pszObjectName;  // what the control is, for people and tests
};

inline constexpr DialogUnitRect kDialogRect{0, 0, 418, 212};

inline constexpr ControlTemplate kControls[] = {
    {IDC_SOURCE, ControlKind::Edit, WS_TABSTOP, {16, 24, 282, 12}, "sourceEdit"},
    {IDC_BROWSE_SOURCE, ControlKind::OwnerDrawButton, WS_TABSTOP | BS_FLAT, {298, 24, 18, 14}, "sourceBrowseButton"},
    {IDC_GROUP_SOURCE, ControlKind::GroupBox, 0, {8, 8, 314, 40}, "sourceGroup"},
    {IDC_DEST, ControlKind::Edit, WS_TABSTOP, {16, 70, 282, 12}, "destEdit"},
    {IDC_BROWSE_DEST, ControlKind::OwnerDrawButton, WS_TABSTOP | BS_FLAT, {298, 70, 18, 14}, "destBrowseButton"},
    {IDC_RUN_AFTER, ControlKind::CheckBox, WS_TABSTOP, {18, 92, 280, 10}, "runAfterCheck"},
    {IDC_GROUP_DEST, ControlKind::GroupBox, 0, {8, 54, 314, 60}, "destGroup"},
    {IDC_GROUP_KEY, ControlKind::GroupBox, 0, {8, 122, 314, 72}, "keyGroup"},
    {IDC_LABEL_PASSWORD, ControlKind::Label, WS_GROUP, {18, 139, 50, 10}, "passwordLabel"},
    {IDC_PASSWORD, ControlKind::PasswordEdit, WS_TABSTOP, {72, 138, 238, 12}, "passwordEdit"},
    {IDC_LABEL_TYPE, ControlKind::Label, WS_GROUP, {17, 158, 67, 12}, "typeLabel"},
    {IDC_TYPE, ControlKind::ComboBox, WS_TABSTOP, {90, 158, 111, 156}, "typeCombo"},
    {IDC_METHOD0, ControlKind::RadioButton, WS_GROUP, {16, 178, 100, 10}, "method0Radio"},
    {IDC_METHOD1, ControlKind::RadioButton, 0, {118, 178, 100, 10}, "method1Radio"},
    {IDC_METHOD2, ControlKind::RadioButton, 0, {219, 177, 100, 10}, "method2Radio"},
    {IDC_ENCRYPT, ControlKind::DefaultPushButton, WS_TABSTOP, {333, 11, 74, 14}, "encryptButton"},
    {IDC_DECRYPT, ControlKind::PushButton, WS_TABSTOP, {333, 26, 74, 14}, "decryptButton"},
    {IDCANCEL, ControlKind::PushButton, WS_TABSTOP, {334, 47, 74, 14}, "cancelButton"},
    {IDC_STATIC, ControlKind::Icon, 0, {363, 121, 20, 20}, "appIcon"},
    {IDC_LINK, ControlKind::OwnerDrawButton, WS_TABSTOP | BS_FLAT | BS_CENTER, {327, 148, 87, 9}, "linkButton"},
    {IDC_ABOUT_LINK, ControlKind::OwnerDrawButton, WS_TABSTOP | BS_FLAT | BS_CENTER, {327, 160, 87, 9}, "aboutLink"},
    {IDC_PROGRESS, ControlKind::OwnerDrawButton, BS_FLAT, {8, 198, 400, 10}, "progressBar"},
};

// Filled into the type list when the dialog is created, in this order: the
// selection index is the type number minus 1.
inline constexpr const char* kTypeList[] = {
    "Type 1", "Type 2",  "Type 3",  "Type 4",  "Type 5",  "Type 6",  "Type 7",  "Type 8",
    "Type 9", "Type 10", "Type 11", "Type 12", "Type 13", "Type 14", "Type 15",
};

}  // namespace dialog102
