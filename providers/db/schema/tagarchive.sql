/*
 * Tag archive of a station: which archive table holds a tag. The archive tables
 * themselves (one per ARCLIST row, named by ARCNAME) are made and filled by the plant's
 * archiving service, with the columns REC (record number), DT (TIMESTAMP) and one
 * numeric column per tag, named T and the tag's TAGLIST.IDTAG (T1, T2, ...).
 *
 * Create it with tools/fbcreatedb (which makes the database with the default character
 * set WIN1251 and runs this file), or run this file with isql-fb on an empty database.
 * Every text column is WIN1251, whatever the database's default.
 */

CREATE TABLE ARCLIST (
    IDARC    INTEGER NOT NULL,
    ARCNAME  VARCHAR(63) CHARACTER SET WIN1251,
    CONSTRAINT PK_ARCLIST PRIMARY KEY (IDARC)
);

/* A tag may be kept in several archives; a row may name an archive ARCLIST lacks. */
CREATE TABLE TAGLIST (
    TAGNAME  VARCHAR(255) CHARACTER SET WIN1251,
    IDARC    INTEGER,
    IDTAG    INTEGER
);
CREATE INDEX IDX_TAGLIST_TAGNAME ON TAGLIST (TAGNAME);

COMMIT;
