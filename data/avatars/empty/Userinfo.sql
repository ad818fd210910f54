-- The user database of the photo favourites: one row per stored slot
-- (contact_id -1 for a slot the user emptied) and the dial history, whose
-- DIALED_TIME is UTC text "yyyy-MM-dd HH:mm:ss +0000".
CREATE TABLE ADDR_AVATAR_TAB (
    id INTEGER,
    contact_id INTEGER,
    avatar_id INTEGER,
    phone_identifier INTEGER
);
CREATE TABLE ADDR_DIALED_HISTORY_TAB (
    RECORD_ID INTEGER,
    DIALED_TIME TEXT,
    DESC TEXT,
    phone_identifier INTEGER
);
CREATE INDEX ADDR_DIALED_HISTORY_TIME ON ADDR_DIALED_HISTORY_TAB (DIALED_TIME);
