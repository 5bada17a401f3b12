/*
 * The demo's thermometry archive: the four suspensions of silo 1 with a day of readings,
 * one row every half hour up to the current hour, run after providers/db/schema/thermo.sql.
 * Grain warms slowly through the day; sensor 4 of С1-П2 is short-circuited (3010).
 */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE p INTEGER = 1;
  DECLARE i INTEGER;
  DECLARE id BIGINT;
  DECLARE base TIMESTAMP;
  DECLARE w DOUBLE PRECISION;
BEGIN
  base = DATEADD(HOUR, EXTRACT(HOUR FROM CURRENT_TIME), CAST(CURRENT_DATE AS TIMESTAMP));
  WHILE (p <= 4) DO
  BEGIN
    INSERT INTO PDV (NAME) VALUES ('С1-П' || :p) RETURNING ID INTO :id;
    i = 0;
    WHILE (i < 48) DO
    BEGIN
      w = 12.0 + 1.5 * p + 0.8 * SIN(i / 7.0);
      INSERT INTO TEMPERATURE (IDPDV, DT, T1, T2, T3, T4, T5, T6)
        VALUES (:id, DATEADD(MINUTE, -30 * (48 - :i), :base), :w, :w + 0.6, :w + 1.3,
                IIF(:p = 2, 3010, :w + 1.9), :w + 1.5, :w + 0.8);
      i = i + 1;
    END
    p = p + 1;
  END
END^
SET TERM ; ^
COMMIT;
