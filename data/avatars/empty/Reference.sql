-- The avatar catalogue: the pictures a slot can show, by file name in the
-- avatars folder. 3 is the empty slot, 8 the picture of an imported
-- favourite whose contact has no photo.
CREATE TABLE REF_AVATAR_TYPES_TAB (
    avatar_id INTEGER PRIMARY KEY,
    img_name TEXT NOT NULL
);
INSERT INTO REF_AVATAR_TYPES_TAB (avatar_id, img_name) VALUES
    (3, 'emptyAvatar.png'),
    (8, 'importedAvatar.png'),
    (10, 'avatarSun.png'),
    (11, 'avatarMoon.png'),
    (12, 'avatarLeaf.png'),
    (13, 'avatarStar.png'),
    (14, 'avatarHeart.png'),
    (15, 'avatarHouse.png'),
    (16, 'avatarWork.png'),
    (17, 'avatarFriend.png');
