// Included before every source of a unity build (fw_unity_build in
// FwHelpers.cmake). Many sources name their log unit UNIT in an anonymous
// namespace; in one unity file those would clash, so each source's UNIT is
// renamed UNIT_<n>, n counting the sources of the unity file. (A source
// whose UNIT comes from a private header cannot join a unity file.)
#if !defined(FW_UNITY_SLOT)
#define FW_UNITY_SLOT 1
#elif FW_UNITY_SLOT == 1
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 2
#elif FW_UNITY_SLOT == 2
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 3
#elif FW_UNITY_SLOT == 3
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 4
#elif FW_UNITY_SLOT == 4
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 5
#elif FW_UNITY_SLOT == 5
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 6
#elif FW_UNITY_SLOT == 6
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 7
#elif FW_UNITY_SLOT == 7
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 8
#elif FW_UNITY_SLOT == 8
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 9
#elif FW_UNITY_SLOT == 9
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 10
#elif FW_UNITY_SLOT == 10
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 11
#elif FW_UNITY_SLOT == 11
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 12
#elif FW_UNITY_SLOT == 12
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 13
#elif FW_UNITY_SLOT == 13
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 14
#elif FW_UNITY_SLOT == 14
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 15
#elif FW_UNITY_SLOT == 15
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 16
#elif FW_UNITY_SLOT == 16
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 17
#elif FW_UNITY_SLOT == 17
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 18
#elif FW_UNITY_SLOT == 18
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 19
#elif FW_UNITY_SLOT == 19
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 20
#elif FW_UNITY_SLOT == 20
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 21
#elif FW_UNITY_SLOT == 21
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 22
#elif FW_UNITY_SLOT == 22
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 23
#elif FW_UNITY_SLOT == 23
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 24
#elif FW_UNITY_SLOT == 24
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 25
#elif FW_UNITY_SLOT == 25
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 26
#elif FW_UNITY_SLOT == 26
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 27
#elif FW_UNITY_SLOT == 27
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 28
#elif FW_UNITY_SLOT == 28
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 29
#elif FW_UNITY_SLOT == 29
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 30
#elif FW_UNITY_SLOT == 30
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 31
#elif FW_UNITY_SLOT == 31
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 32
#elif FW_UNITY_SLOT == 32
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 33
#elif FW_UNITY_SLOT == 33
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 34
#elif FW_UNITY_SLOT == 34
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 35
#elif FW_UNITY_SLOT == 35
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 36
#elif FW_UNITY_SLOT == 36
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 37
#elif FW_UNITY_SLOT == 37
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 38
#elif FW_UNITY_SLOT == 38
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 39
#elif FW_UNITY_SLOT == 39
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 40
#elif FW_UNITY_SLOT == 40
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 41
#elif FW_UNITY_SLOT == 41
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 42
#elif FW_UNITY_SLOT == 42
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 43
#elif FW_UNITY_SLOT == 43
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 44
#elif FW_UNITY_SLOT == 44
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 45
#elif FW_UNITY_SLOT == 45
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 46
#elif FW_UNITY_SLOT == 46
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 47
#elif FW_UNITY_SLOT == 47
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 48
#elif FW_UNITY_SLOT == 48
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 49
#elif FW_UNITY_SLOT == 49
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 50
#elif FW_UNITY_SLOT == 50
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 51
#elif FW_UNITY_SLOT == 51
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 52
#elif FW_UNITY_SLOT == 52
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 53
#elif FW_UNITY_SLOT == 53
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 54
#elif FW_UNITY_SLOT == 54
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 55
#elif FW_UNITY_SLOT == 55
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 56
#elif FW_UNITY_SLOT == 56
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 57
#elif FW_UNITY_SLOT == 57
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 58
#elif FW_UNITY_SLOT == 58
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 59
#elif FW_UNITY_SLOT == 59
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 60
#elif FW_UNITY_SLOT == 60
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 61
#elif FW_UNITY_SLOT == 61
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 62
#elif FW_UNITY_SLOT == 62
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 63
#elif FW_UNITY_SLOT == 63
#undef FW_UNITY_SLOT
#define FW_UNITY_SLOT 64
#else
#error "fw_unity_slot.h counts at most 64 sources per unity file"
#endif

#define FW_UNITY_JOIN2(a, b) a##b
#define FW_UNITY_JOIN(a, b) FW_UNITY_JOIN2(a, b)
#undef UNIT
#define UNIT FW_UNITY_JOIN(UNIT_, FW_UNITY_SLOT)
