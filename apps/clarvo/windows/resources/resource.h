// Resource ids shared by the resource script and the host's code.
#define IDI_APP_ICON 101
