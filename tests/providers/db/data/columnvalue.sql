/* One column of every type the providers read by its type; the test fills the rows. */
CREATE TABLE KINDS (
    ID     INTEGER NOT NULL,
    N15_2  NUMERIC(15, 2),
    D18_4  DECIMAL(18, 4),
    N4_1   NUMERIC(4, 1),
    BIG    BIGINT,
    INTV   INTEGER,
    FLAG   SMALLINT,
    DBL    DOUBLE PRECISION,
    FLT    FLOAT,
    VC     VARCHAR(40) CHARACTER SET WIN1251,
    CH     CHAR(6) CHARACTER SET WIN1251,
    DT     DATE,
    TM     TIME,
    TS     TIMESTAMP,
    TXT    BLOB SUB_TYPE TEXT CHARACTER SET WIN1251,
    BOOLV  BOOLEAN,
    BIN    BLOB SUB_TYPE BINARY,
    CONSTRAINT PK_KINDS PRIMARY KEY (ID)
);

COMMIT;
