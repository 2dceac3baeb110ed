-- Vorlim Tamberio 2: PostgreSQL's catalogue search, loaded after db/schema.sql and
-- db/postgresql/lookups.sql: the trigram indexes on the products' and applications' own text, the
-- index of code-prefix ranges, and the search text kept by trigger functions.
-- Statements end with ";" at the end of a line; no other line does.

-- Trigram indexes of the catalogue searches (postgresql-contrib).
CREATE EXTENSION IF NOT EXISTS pg_trgm;
-- Code prefixes looked up as ranges of lower(Id) in byte order.
CREATE INDEX ix_tblcat_productos_id_prefix ON tblcat_productos ((lower(Id)) COLLATE "C");
-- Trigram index of the product's own searchable text; the searches write this same expression.
CREATE INDEX ix_tblcat_productos_texto_trgm ON tblcat_productos USING gin ((COALESCE(Id, '') || ' ' || COALESCE(Parte, '') || ' ' || COALESCE(Medidas, '') || ' ' || COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '') || ' ' || COALESCE(CodigoParte, '') || ' ' || COALESCE(CodigoOriginal, '') || ' ' || COALESCE(CodigoDeBarras, '') || ' ' || COALESCE(Equivalencia, '') || ' ' || COALESCE(Bodega_Anaquel, '') || ' ' || COALESCE(Bodega_Linea, '') || ' ' || COALESCE(Bodega_Nivel, '')) gin_trgm_ops);
-- Trigram indexes of the part and original codes: "code contains" is answered from the code's own
-- index, without reading the rows that hold a code's common trigrams elsewhere in their text.
CREATE INDEX ix_tblcat_productos_codigoparte_trgm ON tblcat_productos USING gin (CodigoParte gin_trgm_ops);
CREATE INDEX ix_tblcat_productos_codigooriginal_trgm ON tblcat_productos USING gin (CodigoOriginal gin_trgm_ops);
CREATE INDEX ix_tblcat_semejantes_texto_trgm ON tblcat_semejantes USING gin ((COALESCE(Parte, '') || ' ' || COALESCE(Ano, '') || ' ' || COALESCE(AnoDesplegado, '')) gin_trgm_ops);

-- ======================================================================
-- Catalogue search text
-- ======================================================================

-- The datos text of each row of view_partes2, kept by the triggers below with its trigram index, so
-- that the free-word search finds the rows holding every word in one index scan; the search's own
-- like conditions still decide. Producto with Semejante null is a product's own row; a further
-- application's row has Semejante = its Id (an application whose product does not exist has no row,
-- as in the view). Each function and trigger is one line.
CREATE TABLE tblsrch_texto (
    Id        BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    Producto  VARCHAR(255) NOT NULL,
    Semejante BIGINT,
    Datos     TEXT
);
CREATE INDEX ix_tblsrch_texto_producto ON tblsrch_texto (Producto);
CREATE INDEX ix_tblsrch_texto_semejante ON tblsrch_texto (Semejante);
CREATE INDEX ix_tblsrch_texto_datos_trgm ON tblsrch_texto USING gin (Datos gin_trgm_ops);

-- A product or application writes its rows (a product also those of its applications); a make,
-- model, engine, family or part brand added, renamed or removed rewrites the products and applications
-- that show its name, which rewrite their rows. Datos holds what the view's datos holds, in its order,
-- but for a year list as the program writes it (digits and commas), left out as on SQLite.
CREATE FUNCTION srch_productos() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF TG_OP <> 'INSERT' THEN DELETE FROM tblsrch_texto WHERE Producto = OLD.Id; END IF; IF TG_OP <> 'DELETE' THEN DELETE FROM tblsrch_texto WHERE Producto = NEW.Id; INSERT INTO tblsrch_texto (Producto, Semejante, Datos) VALUES (NEW.Id, NULL, COALESCE(NEW.Parte, '') || ' ' || COALESCE(NEW.Medidas, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = NEW.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = NEW.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = NEW.Motor), '') || ' ' || COALESCE(NEW.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(NEW.AnoDesplegado, '') ~ '^[0-9,]*$' AND COALESCE(NEW.AnoDesplegado, '') !~ '[0-9]{5}' AND strpos(COALESCE(NEW.AnoDesplegado, ''), ',,') = 0 THEN '' ELSE NEW.AnoDesplegado END, '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = NEW.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = NEW.MarcaProducto), '') || ' ' || NEW.Id || ' ' || COALESCE(NEW.CodigoParte, '') || ' ' || COALESCE(NEW.CodigoOriginal, '') || ' ' || COALESCE(NEW.CodigoDeBarras, '') || ' ' || COALESCE(NEW.Equivalencia, '')); INSERT INTO tblsrch_texto (Producto, Semejante, Datos) SELECT s.Producto, s.Id, COALESCE(s.Parte, '') || ' ' || COALESCE(NEW.Parte, '') || ' ' || COALESCE(NEW.Medidas, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = s.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = s.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = s.Motor), '') || ' ' || COALESCE(s.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(s.AnoDesplegado, '') ~ '^[0-9,]*$' AND COALESCE(s.AnoDesplegado, '') !~ '[0-9]{5}' AND strpos(COALESCE(s.AnoDesplegado, ''), ',,') = 0 THEN '' ELSE s.AnoDesplegado END, '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = NEW.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = NEW.MarcaProducto), '') || ' ' || NEW.Id || ' ' || COALESCE(NEW.CodigoParte, '') || ' ' || COALESCE(NEW.CodigoOriginal, '') || ' ' || COALESCE(NEW.CodigoDeBarras, '') || ' ' || COALESCE(NEW.Equivalencia, '') FROM tblcat_semejantes s WHERE s.Producto = NEW.Id; END IF; RETURN NULL; END $$;
CREATE TRIGGER trg_productos_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Parte, Medidas, Ano, AnoDesplegado, CodigoParte, CodigoOriginal, CodigoDeBarras, Equivalencia, Marca, Modelo, Motor, Familia, MarcaProducto ON tblcat_productos FOR EACH ROW EXECUTE FUNCTION srch_productos();
CREATE FUNCTION srch_semejantes() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF TG_OP <> 'INSERT' THEN DELETE FROM tblsrch_texto WHERE Semejante = OLD.Id; END IF; IF TG_OP <> 'DELETE' THEN INSERT INTO tblsrch_texto (Producto, Semejante, Datos) SELECT NEW.Producto, NEW.Id, COALESCE(NEW.Parte, '') || ' ' || COALESCE(p.Parte, '') || ' ' || COALESCE(p.Medidas, '') || ' ' || COALESCE((SELECT Marca FROM tblcat_marcas WHERE Id = NEW.Marca), '') || ' ' || COALESCE((SELECT Modelo FROM tblcat_modelos WHERE Id = NEW.Modelo), '') || ' ' || COALESCE((SELECT Motor FROM tblcat_motores WHERE Id = NEW.Motor), '') || ' ' || COALESCE(NEW.Ano, '') || ' ' || COALESCE(CASE WHEN COALESCE(NEW.AnoDesplegado, '') ~ '^[0-9,]*$' AND COALESCE(NEW.AnoDesplegado, '') !~ '[0-9]{5}' AND strpos(COALESCE(NEW.AnoDesplegado, ''), ',,') = 0 THEN '' ELSE NEW.AnoDesplegado END, '') || ' ' || COALESCE((SELECT Familia FROM tblcat_familias WHERE Id = p.Familia), '') || ' ' || COALESCE((SELECT Marca FROM tblcat_MarcasProductos WHERE Id = p.MarcaProducto), '') || ' ' || p.Id || ' ' || COALESCE(p.CodigoParte, '') || ' ' || COALESCE(p.CodigoOriginal, '') || ' ' || COALESCE(p.CodigoDeBarras, '') || ' ' || COALESCE(p.Equivalencia, '') FROM tblcat_productos p WHERE p.Id = NEW.Producto; END IF; RETURN NULL; END $$;
CREATE TRIGGER trg_semejantes_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Producto, Marca, Modelo, Motor, Ano, AnoDesplegado, Parte ON tblcat_semejantes FOR EACH ROW EXECUTE FUNCTION srch_semejantes();
CREATE FUNCTION srch_marcas() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Marca = Marca WHERE Marca = ANY (ids); UPDATE tblcat_semejantes SET Marca = Marca WHERE Marca = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_marcas_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Marca ON tblcat_marcas FOR EACH ROW EXECUTE FUNCTION srch_marcas();
CREATE FUNCTION srch_modelos() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Modelo = Modelo WHERE Modelo = ANY (ids); UPDATE tblcat_semejantes SET Modelo = Modelo WHERE Modelo = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_modelos_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Modelo ON tblcat_modelos FOR EACH ROW EXECUTE FUNCTION srch_modelos();
CREATE FUNCTION srch_motores() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Motor = Motor WHERE Motor = ANY (ids); UPDATE tblcat_semejantes SET Motor = Motor WHERE Motor = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_motores_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Motor ON tblcat_motores FOR EACH ROW EXECUTE FUNCTION srch_motores();
CREATE FUNCTION srch_familias() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET Familia = Familia WHERE Familia = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_familias_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Familia ON tblcat_familias FOR EACH ROW EXECUTE FUNCTION srch_familias();
CREATE FUNCTION srch_marcasproductos() RETURNS trigger LANGUAGE plpgsql AS $$ DECLARE ids BIGINT[]; BEGIN IF TG_OP = 'INSERT' THEN ids = ARRAY[NEW.Id]; ELSIF TG_OP = 'DELETE' THEN ids = ARRAY[OLD.Id]; ELSE ids = ARRAY[OLD.Id, NEW.Id]; END IF; UPDATE tblcat_productos SET MarcaProducto = MarcaProducto WHERE MarcaProducto = ANY (ids); RETURN NULL; END $$;
CREATE TRIGGER trg_marcasproductos_texto AFTER INSERT OR DELETE OR UPDATE OF Id, Marca ON tblcat_MarcasProductos FOR EACH ROW EXECUTE FUNCTION srch_marcasproductos();
